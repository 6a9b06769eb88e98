// The information pages' dialogs: twelve templates of one content, the parameter grid that
// fills the page.
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"

namespace k7140 {

using namespace page_dialog;

namespace {

constexpr DialogItemTemplate kGridItems[] = {
    OutsideControl(6005, kInformationGridClass, 5, 5, 340, 175),
};
// The grid's extent, 13494 x 7514 in units of 0.01 mm.
constexpr auto kGridData = ExtentData(13494, 7514);
constexpr DialogInitEntry kGridInit[] = {InitEntry(6005, kGridData)};

constexpr DialogTemplate kInformationPage = PageTemplate(351, 186, kGridItems, kGridInit);

// Each class keeps its own template id; the templates are alike.
constexpr DialogTemplate kAnalogInput1 = kInformationPage;
constexpr DialogTemplate kAnalogInput2 = kInformationPage;
constexpr DialogTemplate kCertification = kInformationPage;
constexpr DialogTemplate kCustomRtd = kInformationPage;
constexpr DialogTemplate kCustomTc = kInformationPage;
constexpr DialogTemplate kDescription = kInformationPage;
constexpr DialogTemplate kDevice = kInformationPage;
constexpr DialogTemplate kGeneral = kInformationPage;
constexpr DialogTemplate kLinearization = kInformationPage;
constexpr DialogTemplate kReferenceJunction = kInformationPage;
constexpr DialogTemplate kSensor1 = kInformationPage;
constexpr DialogTemplate kSensor2 = kInformationPage;

constexpr PageDialogEntry kDialogs[] = {
    {180, &kAnalogInput1}, {186, &kAnalogInput2}, {480, &kCertification}, {162, &kCustomRtd},
    {168, &kCustomTc},     {138, &kDescription},  {132, &kDevice},        {144, &kGeneral},
    {174, &kLinearization}, {276, &kReferenceJunction}, {150, &kSensor1}, {156, &kSensor2},
};

}  // namespace

std::span<const PageDialogEntry> InformationPageDialogs()
{
    return kDialogs;
}

}  // namespace k7140
