// The DTM object's composition: its interface map, identity, refused interfaces and the
// state a new object starts in.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dtm/quortex_6620_revision_2.h"

namespace {

using k7140::Quortex_6620_Revision_2;

// The order in which QueryInterface searches the DTM (the one that matters where two
// entries could answer the same id, and the order a frame sees in a trace).
const std::vector<GUID> kMapOrder = {
    MakeGuid("{2A790137-662F-4DA4-A38E-D267D61AD85B}"),  // IQuortex_6620_Revision_2
    MakeGuid("{00020400-0000-0000-C000-000000000046}"),  // IDispatch
    MakeGuid("{5BB187F0-E852-452E-B82D-2A98B6549F78}"),  // IStateControl
    MakeGuid("{99A15750-EED8-4B97-B8CE-AC4E2DD0CF3B}"),  // IServiceCommand
    MakeGuid("{036D1481-387B-11D4-86E1-00E0987270B9}"),  // IDtm
    MakeGuid("{036D147F-387B-11D4-86E1-00E0987270B9}"),  // IDtmInformation
    MakeGuid("{036D147D-387B-11D4-86E1-00E0987270B9}"),  // IDtmParameter
    MakeGuid("{036D1478-387B-11D4-86E1-00E0987270B9}"),  // IFdtEvents
    MakeGuid("{5BB187F1-E852-452E-B82D-2A98B6549F78}"),  // IEventSupport
    MakeGuid("{CE6184E4-3487-4976-8772-6CA65AEC8AE7}"),  // IParameterAccess
    MakeGuid("{CE6184E5-3487-4976-8772-6CA65AEC8AE7}"),  // IParameterAccess2
    MakeGuid("{5C9064AE-C854-4FD0-9BBE-4FC5E1CCD653}"),  // IOnlineParameterAccess
    MakeGuid("{7FC3697B-72B5-41CD-8DCC-7ED843785B7D}"),  // IDeviceCheckAccess
    MakeGuid("{CE6184E6-3487-4976-8772-6CA65AEC8AE7}"),  // IParameterAttributes
    MakeGuid("{FB98A7A0-9CCD-11D8-918F-00105AD83182}"),  // IParameterValidation
    MakeGuid("{41A61DEC-F2B4-4C75-95E9-01D277E7C9FB}"),  // IParameterDocument
    MakeGuid("{CE6184E7-3487-4976-8772-6CA65AEC8AE7}"),  // IDataSetPersistence
    MakeGuid("{7FD52380-4E07-101B-AE2D-08002B2EC713}"),  // IPersistStreamInit
    MakeGuid("{37D84F60-42CB-11CE-8135-00AA004BB851}"),  // IPersistPropertyBag
    MakeGuid("{EE506FD1-EE5F-435A-8DC9-0080F56DB1E7}"),  // IDataSetModified
    MakeGuid("{052C009C-EA21-4CB6-997B-BC1339F68607}"),  // IDataSetUpdate
    MakeGuid("{036D1480-387B-11D4-86E1-00E0987270B9}"),  // IDtmActiveXInformation
    MakeGuid("{5BB187F6-E852-452E-B82D-2A98B6549F78}"),  // IUserInterfaceServices
    MakeGuid("{0599B4C8-561B-4D6A-9F95-A4FD233E0254}"),  // IUserInterfaceRegistry
    MakeGuid("{A8ECFA50-91E0-11D8-9180-00105AD83182}"),  // IAuditTrail
    MakeGuid("{036D1489-387B-11D4-86E1-00E0987270B9}"),  // IDtmChannel
    MakeGuid("{5BB187F7-E852-452E-B82D-2A98B6549F78}"),  // IChannelControl
    MakeGuid("{5BB187F8-E852-452E-B82D-2A98B6549F78}"),  // IChannelControl, second id
    MakeGuid("{5BB187F9-E852-452E-B82D-2A98B6549F78}"),  // IChannelLookup
    MakeGuid("{B2A9882F-93AD-4392-8C2F-29D08B1AB5CB}"),  // IChannelCollection
    MakeGuid("{036D1483-387B-11D4-86E1-00E0987270B9}"),  // IDtmOnlineParameter
    MakeGuid("{036D147C-387B-11D4-86E1-00E0987270B9}"),  // IDtmDocumentation
    MakeGuid("{036D1476-387B-11D4-86E1-00E0987270B9}"),  // IDtmDiagnosis
    MakeGuid("{4DDF082D-D4C5-402B-BCD1-16960974DF4D}"),  // IUserLevel
    MakeGuid("{036D148E-387B-11D4-86E1-00E0987270B9}"),  // IDtmImportExport
    MakeGuid("{CE6184E1-3487-4976-8772-6CA65AEC8AE7}"),  // ICommunicationRequests
    MakeGuid("{5BB187FB-E852-452E-B82D-2A98B6549F78}"),  // IDeviceCommunication
    MakeGuid("{5BB187FF-E852-452E-B82D-2A98B6549F78}"),  // ISyncDeviceCommunication
    MakeGuid("{5BB187FC-E852-452E-B82D-2A98B6549F78}"),  // IConnectionControl
    MakeGuid("{5BB187FD-E852-452E-B82D-2A98B6549F78}"),  // IBusInformation
    MakeGuid("{036D1485-387B-11D4-86E1-00E0987270B9}"),  // IFdtCommunicationEvents
    MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}"),  // ISupportErrorInfo
    MakeGuid("{7A2E43D0-9033-11D7-9094-00105AD83182}"),  // ITranslationSource
    MakeGuid("{BFB27AC0-976A-11D7-909B-00105AD83182}"),  // ITranslatable
    MakeGuid("{67C35690-A8A1-11D7-90AE-00105AD83182}"),  // ILanguageSupport
    MakeGuid("{6024FEA2-65D3-11D7-8010-00010209F22F}"),  // IAboutInformation
    MakeGuid("{35EEB492-A12D-458E-9821-E4FAC87CD347}"),  // IModuleConfiguration
};

// Collects the iid of each interface map entry in the order the map yields them and compares the
// whole vector with kMapOrder, so adding, dropping or moving an entry fails the test even when the
// set of answered ids stays the same.
TEST(DtmObjectTest, InterfaceMapKeepsTheSearchOrder)
{
    std::vector<GUID> listed;
    for (const InterfaceMapEntry& entry : Quortex_6620_Revision_2::InterfaceMap())
        listed.push_back(*entry.iid);
    EXPECT_EQ(kMapOrder, listed);
}

// Creates one DTM per test and owns the single reference CreateInstance hands back; each test gets
// a fresh object, so state changed in one test never reaches the next.
class DtmObjectFixture : public ::testing::Test {
protected:
    // ASSERT_EQ stops the test when creation fails, and dtm_ then stays null, which is why
    // TearDown checks before releasing.
    void SetUp() override
    {
        ASSERT_EQ(S_OK, ComObject<Quortex_6620_Revision_2>::CreateInstance(&dtm_));
    }
    void TearDown() override
    {
        if (dtm_ != nullptr)
            dtm_->Release();
    }
    // Raw pointer holding the one reference from CreateInstance; nothing else in the fixture adds
    // or drops a reference, so TearDown's Release balances it exactly.
    ComObject<Quortex_6620_Revision_2>* dtm_ = nullptr;
};

// COM identity rule: every interface of one object must answer IID_IUnknown with the same pointer,
// here checked for each entry the map lists and for the DTM's own dual interface.
TEST_F(DtmObjectFixture, EveryInterfaceGivesTheOneIdentity)
{
    ComPtr<IUnknown> identity;
    // The IID_IUnknown answer is taken as the object's identity; the own interface is then
    // expected at that same address, so the own interface serves as the object's IUnknown.
    ASSERT_EQ(S_OK, dtm_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.GetAddressOf())));
    ComPtr<IQuortex_6620_Revision_2> own;
    ASSERT_EQ(S_OK, dtm_->QueryInterface(IID_PPV_ARGS(own.GetAddressOf())));
    EXPECT_EQ(static_cast<void*>(identity.Get()), static_cast<void*>(own.Get()));

    // For every listed id, the interface pointer the DTM returns must lead back to the identical
    // IUnknown; both ComPtr objects are scoped to one pass, so each reference gained is released
    // before the next id.
    for (const InterfaceMapEntry& entry : Quortex_6620_Revision_2::InterfaceMap()) {
        ComPtr<IUnknown> itf;
        ASSERT_EQ(S_OK, dtm_->QueryInterface(*entry.iid, reinterpret_cast<void**>(itf.GetAddressOf())));
        ComPtr<IUnknown> back;
        ASSERT_EQ(S_OK, itf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(back.GetAddressOf())));
        EXPECT_EQ(identity.Get(), back.Get());
    }
}

// These ids are standard interfaces that do not appear in kMapOrder, so QueryInterface has to fall
// through the whole map and refuse them.
TEST_F(DtmObjectFixture, RefusesTheInterfacesItDoesNotList)
{
    const GUID refused[] = {
        MakeGuid("{036D1477-387B-11D4-86E1-00E0987270B9}"),  // IDtmOnlineDiagnosis
        MakeGuid("{036D147E-387B-11D4-86E1-00E0987270B9}"),  // IDtmApplication
        MakeGuid("{00000109-0000-0000-C000-000000000046}"),  // IPersistStream
    };
    for (const GUID& iid : refused) {
        // The output starts as a non-null value so the second check proves that a refusal writes
        // null into the slot rather than leaving the caller's old value untouched.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(E_NOINTERFACE, dtm_->QueryInterface(iid, &out));
        EXPECT_EQ(nullptr, out);
    }
}

// InterfaceSupportsErrorInfo answers S_OK only for the DTM's own dual interface; a standard FDT
// interface and IUnknown itself both get S_FALSE, so callers must not look for error objects after
// failures on those.
TEST_F(DtmObjectFixture, ErrorInformationOnlyForTheOwnInterface)
{
    ComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(S_OK, dtm_->QueryInterface(IID_PPV_ARGS(info.GetAddressOf())));
    EXPECT_EQ(S_OK, info->InterfaceSupportsErrorInfo(IID_IQuortex_6620_Revision_2));
    EXPECT_EQ(S_FALSE, info->InterfaceSupportsErrorInfo(IID_IDtm));
    EXPECT_EQ(S_FALSE, info->InterfaceSupportsErrorInfo(IID_IUnknown));
}

TEST_F(DtmObjectFixture, NewObjectStartsInStateOneAsPlanningEngineer)
{
    // The final construction built the catalogue into the data set and entered state 1.
    EXPECT_EQ(911u, dtm_->ParameterData().Records().size());
    EXPECT_EQ(911u, dtm_->DeviceData().names.size());
    EXPECT_FALSE(dtm_->DeviceData().lists.readList.empty());
    // The state is read twice, through the object's own accessor and through IStateControl, and
    // both must report 1.
    EXPECT_EQ(1, dtm_->State().state);
    LONG state = 0;
    EXPECT_EQ(S_OK, static_cast<IStateControl*>(dtm_)->GetState(&state));
    EXPECT_EQ(1, state);
    // The non-null starting value shows GetSystemTag really writes a null BSTR when no tag has
    // been set, matching the empty optional checked below.
    BSTR tag = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(S_OK, static_cast<IStateControl*>(dtm_)->GetSystemTag(&tag));
    EXPECT_EQ(nullptr, tag);
    EXPECT_EQ(1024, dtm_->State().language);
    EXPECT_FALSE(dtm_->State().systemTag.has_value());

    // A new object reports user level 8; a null out pointer is refused with E_INVALIDARG instead
    // of being written through.
    LONG level = 0;
    EXPECT_EQ(S_OK, static_cast<IUserLevel*>(dtm_)->GetUserLevel(&level));
    EXPECT_EQ(8, level);
    EXPECT_EQ(E_INVALIDARG, static_cast<IUserLevel*>(dtm_)->GetUserLevel(nullptr));

    // GetLockState answers into a 32-bit variable: 1 or 0, nothing else.
    LONG locked = 77;
    EXPECT_EQ(S_OK, static_cast<IQuortex_6620_Revision_2*>(dtm_)->GetLockState(&locked));
    EXPECT_EQ(0, locked);
    EXPECT_EQ(E_INVALIDARG, static_cast<IQuortex_6620_Revision_2*>(dtm_)->GetLockState(nullptr));
}

TEST_F(DtmObjectFixture, ParameterAccessAndItsExtensionShareOnePointer)
{
    // The two ids are the map's IParameterAccess and IParameterAccess2 entries; the test expects
    // both to resolve to the same pointer, so one implementation serves callers of either id.
    const GUID access = MakeGuid("{CE6184E4-3487-4976-8772-6CA65AEC8AE7}");
    const GUID access2 = MakeGuid("{CE6184E5-3487-4976-8772-6CA65AEC8AE7}");
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(S_OK, dtm_->QueryInterface(access, &first));
    ASSERT_EQ(S_OK, dtm_->QueryInterface(access2, &second));
    EXPECT_EQ(first, second);
    // Each successful QueryInterface added its own reference, so both pointers are released even
    // though they are equal.
    static_cast<IUnknown*>(first)->Release();
    static_cast<IUnknown*>(second)->Release();
}

}  // namespace

namespace {

// Minimal interface with a compile-time id, used only to give FailingConstruction one entry in its
// map.
struct IProbe : IUnknown {
    static constexpr IID kIid = MakeGuid("{6A0C52D1-1E0B-4C65-9B9B-6F1F6F2C0A11}");
};

// A class whose final construction fails after taking something that its final release gives back.
class FailingConstruction : public ComObjectRoot, public IProbe {
public:
    // One-entry map: QueryInterface on this class can answer only IProbe besides what
    // ComObjectRoot itself provides.
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<FailingConstruction, IProbe>()};
        return map;
    }
    // Takes something (counted in taken) and then fails, so the test can see whether the creation
    // path gives it back through FinalRelease.
    HRESULT FinalConstruct()
    {
        ++taken;
        return E_OUTOFMEMORY;
    }
    void FinalRelease() { --taken; }
    // Shared across all instances; it returns to 0 only if every FinalConstruct that ran was
    // matched by a FinalRelease.
    inline static int taken = 0;
};

// Creation must pass E_OUTOFMEMORY through unchanged, leave the out pointer null, have run
// FinalRelease so taken is 0 again, and end with the module lock count it started with.
TEST(ComCreationTest, FailedFinalConstructionRunsFinalReleaseAndLeavesTheLockCount)
{
    // The lock count is read before creation so the test compares against whatever the module held
    // already and does not depend on other tests.
    const LONG before = ModuleLockCount().load();
    ComPtr<IProbe> probe;
    EXPECT_EQ(E_OUTOFMEMORY, ComObject<FailingConstruction>::CreateInstance(IID_PPV_ARGS(probe.GetAddressOf())));
    EXPECT_EQ(nullptr, probe.Get());
    EXPECT_EQ(0, FailingConstruction::taken);
    EXPECT_EQ(before, ModuleLockCount().load());
}

}  // namespace
