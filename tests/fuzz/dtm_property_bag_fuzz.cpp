// IPersistPropertyBag::Load of a stored project's "DTM_DATA". A load that is accepted saves;
// the saved bag loads into a second DTM, which saves the very same bytes, and these are
// the bytes of the stream form without its version word.
#include "fuzz_support.h"

using namespace k7140::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    const ComPtr<IUnknown> first = NewDtm(false);
    ComPtr<IPersistPropertyBag> persist;
    Require(SUCCEEDED(first.As(&persist)), "the DTM has IPersistPropertyBag");
    if (persist->Load(BagOf(std::vector<BYTE>(data, data + size)).Get(), nullptr) != S_OK) {
        Require(StateOf(first.Get()) == 1, "a refused load leaves the DTM in state 1");
        return 0;
    }
    const std::vector<BYTE> saved = SaveBag(first.Get());
    Require(!saved.empty(), "an accepted load saves");

    const ComPtr<IUnknown> second = NewDtm(false);
    ComPtr<IPersistPropertyBag> secondPersist;
    Require(SUCCEEDED(second.As(&secondPersist)) && secondPersist->Load(BagOf(saved).Get(), nullptr) == S_OK,
            "a saved bag loads");
    Require(SaveBag(second.Get()) == saved, "loaded and saved again, a bag keeps its bytes");
    std::vector<BYTE> stream = SaveStream(second.Get());
    Require(stream.size() == saved.size() + 4 && std::equal(saved.begin(), saved.end(), stream.begin()),
            "the bag holds the stream without its version word");
    return 0;
}
