// IPersistStreamInit::Load of a stored project. A load that is accepted saves; the saved
// stream loads into a second DTM, which saves the very same bytes. A refused load leaves
// the DTM where it was.
#include "fuzz_support.h"

using namespace k7140::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    const ComPtr<IUnknown> first = NewDtm(false);
    ComPtr<IPersistStreamInit> persist;
    Require(SUCCEEDED(first.As(&persist)), "the DTM has IPersistStreamInit");
    if (persist->Load(StreamOf(std::vector<BYTE>(data, data + size)).Get()) != S_OK) {
        Require(StateOf(first.Get()) == 1, "a refused load leaves the DTM in state 1");
        return 0;
    }
    const std::vector<BYTE> saved = SaveStream(first.Get());
    Require(!saved.empty(), "an accepted load saves");
    RequireLoadsAndSavesTheSame(saved);
    return 0;
}
