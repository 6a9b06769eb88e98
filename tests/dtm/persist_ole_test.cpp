#include <gtest/gtest.h>

#include "dataset/data_set_section.h"
#include "dataset/persist_stream_bytes.h"
#include "dataset/persist_test_data_set.h"
#include "dtm/ole_persistence.h"
#include "dtm/view_data_set_copy.h"
#include "platform/automation/safearray.h"
#include "platform/com/com_object.h"
#include "platform/persist/failing_stream.h"

namespace k7140::testing {
namespace {

// A DTM with the persistence part, its state, a small data set and no channel part.
class PersistHost : public PersistenceHost {
public:
    TestDataSet set;
    LONG state = 1;
    std::vector<LONG> changeReports;

    HRESULT GetState(LONG* out) override
    {
        *out = state;
        return S_OK;
    }
    HRESULT SetState(LONG value) override
    {
        state = value;
        return S_OK;
    }
    HRESULT SendParameterChanged(LONG flag) override
    {
        changeReports.push_back(flag);
        return S_OK;
    }
    std::u16string header;
    std::u16string GetHeaderText() override { return header; }
    void SetHeaderText(std::u16string text) override { header = std::move(text); }
    const std::u16string& HeaderText() const { return header; }
    HRESULT InitNewParameterData(VARIANT_BOOL* done) override
    {
        *done = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT LoadParameterData(IStream* stream, VARIANT_BOOL* done) override
    {
        *done = VARIANT_TRUE;
        return LoadDataSetSection(stream, set);
    }
    HRESULT SaveParameterData(IStream* stream, VARIANT_BOOL* done) override
    {
        *done = VARIANT_TRUE;
        return SaveDataSetSection(set, stream);
    }
    HRESULT CopyDataSet(std::unique_ptr<DataSetCopy>* copy) override { return CopyViewDataSet(set, copy); }
    HRESULT InitNewChannels(VARIANT_BOOL*) override { return E_NOINTERFACE; }
    HRESULT LoadChannels(IStream*, VARIANT_BOOL*) override { return E_NOINTERFACE; }
    HRESULT SaveChannels(IStream*, VARIANT_BOOL*) override { return E_NOINTERFACE; }
};

class TestDtm : public ComObjectRoot, public PersistHost, public OlePersistence {
public:
    TestDtm()
    {
        set.Add(5, VT_I4, u"a", MakeI4(11));
        set.Add(6, VT_R4, u"b", MakeR4(2.5f));
    }
    PersistenceHost& Host() override { return *this; }
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<TestDtm, IPersistStreamInit>(),
            InterfaceEntry<TestDtm, IPersistPropertyBag>(),
            InterfaceEntry<TestDtm, IPersist, IPersistStreamInit>(),
        };
        return map;
    }
};

ComObject<TestDtm>* NewDtm(LONG state)
{
    ComObject<TestDtm>* dtm = nullptr;
    EXPECT_EQ(S_OK, ComObject<TestDtm>::CreateInstance(&dtm));
    dtm->state = state;
    return dtm;
}

struct Dtm {
    ComPtr<ComObject<TestDtm>> object;
    explicit Dtm(LONG state) { object.Attach(NewDtm(state)); }
    TestDtm* operator->() const { return object.Get(); }
    IPersistStreamInit* Stream() const { return object.Get(); }
    IPersistPropertyBag* Bag() const { return object.Get(); }
};

std::vector<BYTE> SavedStream(LONG a)
{
    Dtm dtm(8);
    dtm->set.Value(0).lVal = a;
    dtm->SetHeaderText(u"<fdt:DtmDeviceType/>");
    ComPtr<IStream> stream = StreamOf({});
    EXPECT_EQ(S_OK, dtm.Stream()->Save(stream.Get(), TRUE));
    return BytesOf(stream.Get());
}

TEST(OlePersistenceTest, StatesOfInitNewLoadAndSave)
{
    Dtm fresh(1);
    EXPECT_EQ(S_OK, fresh.Stream()->InitNew());
    EXPECT_EQ(4, fresh->state);
    EXPECT_EQ(S_FALSE, fresh.Bag()->InitNew()) << "a second InitNew is refused";

    const std::vector<BYTE> saved = SavedStream(42);
    for (LONG state : {0, 2, 4, 5, 6, 7, 8}) {
        Dtm dtm(state);
        ComPtr<IStream> stream = StreamOf(saved);
        EXPECT_EQ(S_FALSE, dtm.Stream()->Load(stream.Get())) << state;
        EXPECT_EQ(0u, PositionOf(stream.Get())) << "nothing is read in state " << state;
        EXPECT_EQ(state, dtm->state);
    }
    for (LONG state : {1, 3, 4, 5, 6, 7, 10, 11}) {
        Dtm dtm(state);
        ComPtr<IStream> stream = StreamOf({});
        EXPECT_EQ(S_FALSE, dtm.Stream()->Save(stream.Get(), TRUE)) << state;
        EXPECT_TRUE(BytesOf(stream.Get()).empty()) << state;
    }
    CLSID id{};
    EXPECT_EQ(S_OK, fresh.Stream()->GetClassID(&id));
    EXPECT_EQ(kDtmClassId, id);
    EXPECT_EQ(E_NOTIMPL, fresh.Stream()->GetSizeMax(nullptr));
}

TEST(OlePersistenceTest, SavedStreamLoadsIntoANewDtmAndEndsWithTheVersionWord)
{
    const std::vector<BYTE> saved = SavedStream(42);
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ((std::vector<BYTE>{0x00, 0x03, 0x00, 0x00}), std::vector<BYTE>(saved.end() - 4, saved.end()));

    Dtm dtm(1);
    ASSERT_EQ(S_OK, dtm.Stream()->Load(StreamOf(saved).Get()));
    EXPECT_EQ(5, dtm->state);
    EXPECT_EQ(42, dtm->set.ValueAt(0).lVal);
    EXPECT_EQ(u"<fdt:DtmDeviceType/>", dtm->HeaderText());
    EXPECT_EQ(S_FALSE, dtm.Stream()->IsDirty());
    EXPECT_EQ(std::vector<LONG>{0}, dtm->changeReports);
}

TEST(OlePersistenceTest, AStreamInTheOlderLayoutIsSavedAgainInTheCurrentOne)
{
    const Bytes section = Bytes().U16(VT_I4).U32(2).U16(VT_UI4).U32(5).U16(VT_I4).U32(77).U16(VT_UI4).U32(6)
                              .U16(VT_R4).Raw("\x00\x00\x40\x40", 4);  // 3.0f
    const Bytes older = Bytes().U32(0).Append(section).U16(VT_I4).U32(0).U32(0x300);
    Dtm dtm(1);
    ASSERT_EQ(S_OK, dtm.Stream()->Load(StreamOf(older.bytes).Get()));
    EXPECT_EQ(77, dtm->set.ValueAt(0).lVal);
    EXPECT_EQ(3.0f, dtm->set.ValueAt(1).fltVal);

    dtm->state = 8;
    ComPtr<IStream> saved = StreamOf({});
    ASSERT_EQ(S_OK, dtm.Stream()->Save(saved.Get(), TRUE));
    const Bytes current =
        Bytes().U32(0).U16(VT_BSTR).Text(u"1.0").U16(VT_BSTR).Text(u"1").Append(section).U16(VT_I4).U32(0).U32(0x300);
    EXPECT_EQ(current.bytes, BytesOf(saved.Get()));
}

TEST(OlePersistenceTest, AHigherVersionWordRefusesTheLoadAndChangesNothing)
{
    std::vector<BYTE> saved = SavedStream(42);
    saved[saved.size() - 4] = 0x01;  // 0x00000301
    Dtm dtm(1);
    dtm->SetHeaderText(u"mine");
    EXPECT_EQ(S_FALSE, dtm.Stream()->Load(StreamOf(saved).Get()));
    EXPECT_EQ(1, dtm->state);
    EXPECT_EQ(11, dtm->set.ValueAt(0).lVal);
    EXPECT_EQ(u"mine", dtm->HeaderText());
    EXPECT_TRUE(dtm->changeReports.empty());

    saved.resize(saved.size() - 2);  // version word cut short
    EXPECT_EQ(S_FALSE, dtm.Stream()->Load(StreamOf(saved).Get()));
    EXPECT_EQ(11, dtm->set.ValueAt(0).lVal);
}

TEST(OlePersistenceTest, PropertyBagHoldsTheStreamWithoutItsVersionWord)
{
    const std::vector<BYTE> saved = SavedStream(42);
    Dtm dtm(9);
    dtm->set.Value(0).lVal = 42;
    dtm->SetHeaderText(u"<fdt:DtmDeviceType/>");
    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(S_OK, SHCreatePropertyBagOnMemory(0, IID_PPV_ARGS(bag.GetAddressOf())));
    ASSERT_EQ(S_OK, dtm.Bag()->Save(bag.Get(), TRUE, TRUE));
    EXPECT_EQ(std::vector<LONG>{0}, dtm->changeReports);

    VARIANT data;
    VariantInit(&data);
    ASSERT_EQ(S_OK, bag->Read(u"DTM_DATA", &data, nullptr));
    ASSERT_EQ(VT_ARRAY | VT_UI1, data.vt);
    const auto* bytes = static_cast<const BYTE*>(data.parray->pvData);
    EXPECT_EQ(std::vector<BYTE>(saved.begin(), saved.end() - 4),
              std::vector<BYTE>(bytes, bytes + data.parray->rgsabound[0].cElements));
    VariantClear(&data);

    Dtm loaded(3);
    ASSERT_EQ(S_OK, loaded.Bag()->Load(bag.Get(), nullptr));
    EXPECT_EQ(5, loaded->state);
    EXPECT_EQ(42, loaded->set.ValueAt(0).lVal);
}

TEST(OlePersistenceTest, BagsWithoutUsableDataAreRefused)
{
    struct Case {
        const char* what;
        VARIANT value;  // VT_EMPTY: no value written
    };
    const ScopedVariant emptyArray = Owned(MakeBytes({}));
    const ScopedVariant text = Owned(MakeBstr(u"0000"));
    const Case cases[] = {
        {"no DTM_DATA", VARIANT{}},
        {"empty array", emptyArray.Get()},
        {"a text", text.Get()},
        {"a number", MakeI4(0)},
    };
    for (const Case& c : cases) {
        ComPtr<IPropertyBag> bag;
        ASSERT_EQ(S_OK, SHCreatePropertyBagOnMemory(0, IID_PPV_ARGS(bag.GetAddressOf())));
        if (c.value.vt != VT_EMPTY) {
            VARIANT value = c.value;
            ASSERT_EQ(S_OK, bag->Write(u"DTM_DATA", &value));
        }
        ComPtr<IErrorLog> log;
        ASSERT_EQ(S_OK, CreateErrorLog(IID_PPV_ARGS(log.GetAddressOf())));
        Dtm dtm(1);
        EXPECT_EQ(S_FALSE, dtm.Bag()->Load(bag.Get(), log.Get())) << c.what;
        EXPECT_EQ(1, dtm->state) << c.what;
        EXPECT_EQ(11, dtm->set.ValueAt(0).lVal) << c.what;
    }
}

TEST(OlePersistenceTest, SaveToAFailingStreamFailsAndReportsNothing)
{
    const std::size_t size = SavedStream(42).size();
    for (StreamFault fault : {StreamFault::kWriteError, StreamFault::kShortWrite}) {
        for (std::size_t offset = 0; offset < size; ++offset) {
            Dtm dtm(12);
            dtm->SetHeaderText(u"<fdt:DtmDeviceType/>");
            ComPtr<IStream> stream;
            ASSERT_EQ(S_OK, CreateFailingStream(offset, fault, nullptr, 0, stream.GetAddressOf()));
            EXPECT_EQ(S_FALSE, dtm.Stream()->Save(stream.Get(), TRUE)) << offset;
            EXPECT_TRUE(dtm->changeReports.empty()) << offset;
        }
    }
}

}  // namespace
}  // namespace k7140::testing
