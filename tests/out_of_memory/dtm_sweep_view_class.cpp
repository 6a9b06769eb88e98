// The program takes in the Parametrization view's code, so that its class joins the module's
// classes (the module itself takes in all of its library; this program only what it calls).
#include "views/parametrization.h"

namespace k7140::test {

bool ParametrizationViewLinked()
{
    return !Parametrization::InterfaceMap().empty();
}

}  // namespace k7140::test
