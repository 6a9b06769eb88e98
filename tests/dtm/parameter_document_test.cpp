// IDtmParameter on the real DTM with its catalogue and worker: the parameter document a
// frame reads, and the document it gives back under its lock of the data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <functional>
#include <limits>
#include <set>

#include "dataset/fdt_variable_writer.h"
#include "dtm/data_set_lock.h"
#include "dtm/diagnostic_reporter.h"
#include "dtm/parameter_document_editor.h"
#include "dtm/state_test_dtm.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IParameterAccess.h"
#include "lib/document_checker.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"
#include "support/pump_until.h"
#include "xml/variant_equal.h"

namespace k7140::test {
namespace {

// A DTM of the K71.40 taken to state 8 (configured) by the frame with the user role.
struct ConfiguredDtm : DtmUnderTest {
    explicit ConfiguredDtm(const char16_t* role = u"operator")
    {
        ComPtr<IPersistStreamInit> persist;
        dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()));
        EXPECT_EQ(S_OK, persist->InitNew());
        VARIANT_BOOL ok = VARIANT_FALSE;
        ScopedBstr tag(u"TT 101"), type(kDeviceType), user(UserInformation(role));
        EXPECT_EQ(S_OK, dtm->Environment(tag.Get(), container.Get(), &ok));
        EXPECT_EQ(S_OK, dtm->InitNew(type.Get(), &ok));
        EXPECT_EQ(S_OK, dtm->Config(user.Get(), &ok));
        EXPECT_EQ(kStateConfigured, State());
        dtm->QueryInterface(IID_PPV_ARGS(parameters.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(marks.GetAddressOf()));
    }

    const DataSet& Data() { return self->ParameterData(); }
    ParameterRecord& Record(LONG id) { return *self->ParameterData().Find(id); }
    const std::u16string& VariableName(LONG id) { return self->DeviceData().names[Data().FindParameterIndex(id)]; }

    std::u16string Get()
    {
        ScopedBstr document;
        EXPECT_EQ(S_OK, parameters->GetParameters(nullptr, document.Receive()));
        return std::u16string(document.View());
    }
    HRESULT Set(const std::u16string& document, VARIANT_BOOL* result)
    {
        ScopedBstr text(document);
        return parameters->SetParameters(nullptr, text.Get(), result);
    }
    void Store(LONG id, const VARIANT& value) { EXPECT_EQ(S_OK, access->SetParameterValue(ScopedVariant(id), value)); }
    // Clears the modified mark as a save does.
    void Saved() { EXPECT_EQ(S_OK, marks->SetModified(0)); }

    // The error messages the DTM sent the frame so far: a marker report follows them
    // through the worker, so all have arrived when it has.
    std::vector<std::u16string> Messages()
    {
        ReportMessage(self->M(), "%s", "--marker--");
        std::vector<std::u16string> texts;
        EXPECT_TRUE(PumpUntil([&] {
            texts.clear();
            for (const auto& call : frame->CallsOf("OnErrorMessage"))
                texts.push_back(call.text);
            return !texts.empty() && texts.back() == u"--marker--";
        }));
        texts.pop_back();
        return texts;
    }
    std::size_t CallsOf(const char* method) { return frame->CallsOf(method).size(); }

    // Values of every record, to compare before and after.
    std::vector<ScopedVariant> Values()
    {
        std::vector<ScopedVariant> values;
        for (const ParameterRecord& record : Data().Records())
            values.emplace_back(record.value);
        return values;
    }

    ComPtr<IDtmParameter> parameters;
    ComPtr<IParameterAccess> access;
    ComPtr<IDataSetModified> marks;
};

// The first record in catalogue order that matches.
LONG FindId(const DataSet& data, const std::function<bool(const ParameterRecord&)>& match)
{
    for (const ParameterRecord& record : data.Records())
        if (match(record))
            return record.id;
    ADD_FAILURE() << "no such record";
    return -1;
}

LONG WritableFloat(const DataSet& data, LONG after = 0)
{
    return FindId(data, [&](const ParameterRecord& r) {
        return r.id > after && r.kind == kKindDevice && r.vartype == VT_R4 && r.exportKind == kExportDisplay &&
               (r.stateFlags & 0x20) != 0;
    });
}

LONG ReadOnlyDevice(const DataSet& data, VARTYPE vt)
{
    return FindId(data, [&](const ParameterRecord& r) {
        return r.kind == kKindDevice && r.vartype == vt && r.exportKind == kExportDisplay && r.stateFlags == 0x10;
    });
}

class ParameterDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(ParameterDocumentTest, GetParametersAnswersAValidDocumentOfTheExportedRecords)
{
    ConfiguredDtm d;
    const std::u16string text = d.Get();
    frame::DocumentChecker checker;
    const frame::DocumentCheck check = checker.Check(text);
    EXPECT_TRUE(check.Valid()) << check.ErrorText();

    Document document(text);
    EXPECT_EQ(486, document.Count(kVariables));
    std::set<std::u16string> exported, written;
    for (LONG i = 0; i < d.Data().Count(); ++i)
        if (d.Data().At(i).exportKind != kNotExported)
            exported.insert(d.self->DeviceData().names[static_cast<std::size_t>(i)]);
    for (LONG i = 1; i <= 486; ++i) {
        const std::string position = std::to_string(i);
        written.insert(document.Text(std::u16string(kVariables) + u"[" +
                                     std::u16string(position.begin(), position.end()) + u"]/@name"));
    }
    EXPECT_EQ(exported, written);
    EXPECT_EQ(u"Norvel K71.40 DTM", document.Text(u"FDT/DtmDevice/@fdt:tag"));
    EXPECT_EQ(u"default", document.Text(u"FDT/@fdt:dataSetState"));
    EXPECT_EQ(u"0", document.Text(u"FDT/DtmDevice/BusInformation/MasterSlaveBus/@busAddress"));
    EXPECT_EQ(u"28992", document.Text(u"FDT/fdt:DtmDeviceType/@deviceTypeId"));

    // Access by kind and flags: an internal record the user may change, a read-only and a
    // changeable device parameter.
    const struct {
        LONG id;
        const char16_t* read;
        const char16_t* write;
    } access[] = {{1063, u"1", u"1"}, {ReadOnlyDevice(d.Data(), VT_R4), u"1", u"0"}, {WritableFloat(d.Data()), u"1", u"1"}};
    for (const auto& row : access) {
        SCOPED_TRACE(row.id);
        const std::u16string variable = Document::Variable(d.VariableName(row.id));
        EXPECT_EQ(row.read, document.Text(variable + u"/fdt:Value/@readAccess"));
        EXPECT_EQ(row.write, document.Text(variable + u"/fdt:Value/@writeAccess"));
        EXPECT_EQ(std::u16string(d.Record(row.id).Name()), document.Text(variable + u"/@descriptor"));
    }
}

TEST_F(ParameterDocumentTest, StorageStateTagAndDisplayTexts)
{
    ConfiguredDtm d;
    d.Saved();
    EXPECT_EQ(u"persistent", Document(d.Get()).Text(u"FDT/@fdt:storageState"));

    const LONG real = WritableFloat(d.Data());
    d.Store(real, ScopedVariant(10.56, VT_R4));
    d.Store(1, ScopedVariant(u"TT 102 & Co"));
    // A transfer record made exported shows its bytes.
    const LONG transfer = FindId(d.Data(), [](const ParameterRecord& r) { return (r.stateFlags & 0x40) != 0; });
    d.Record(transfer).exportKind = kExportDisplay;
    const std::u16string text = d.Get();
    Document document(text);
    EXPECT_EQ(u"transient", document.Text(u"FDT/@fdt:storageState"));
    EXPECT_NE(std::u16string::npos, text.find(u"fdt:tag=\"TT 102 &amp; Co\""));
    EXPECT_EQ(u"TT 102 & Co", document.Text(u"FDT/DtmDevice/@fdt:tag"));
    EXPECT_EQ(u"10.56", document.Display(d.VariableName(real)));
    EXPECT_EQ(u"1001", document.Display(d.VariableName(420)));  // an enumeration as its number
    ScopedBstr hex;
    ASSERT_EQ(S_OK, FdtValueText(d.Record(transfer).value, hex.Receive()));
    EXPECT_GT(hex.Length(), 0u);
    EXPECT_EQ(hex.View(), document.Display(d.VariableName(transfer)));
    EXPECT_EQ(487, document.Count(kVariables));
    frame::DocumentChecker checker;
    EXPECT_TRUE(checker.Check(text).Valid()) << checker.Check(text).ErrorText();

    // A save clears the mark again.
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(S_OK, d.dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf())));
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()));
    ASSERT_EQ(S_OK, persist->Save(stream.Get(), TRUE));
    EXPECT_EQ(u"persistent", Document(d.Get()).Text(u"FDT/@fdt:storageState"));
}

// One exported record made to hold a value of one kind.
struct ExportedValue {
    ScopedVariant value;
    LONG exportKind;
    const char16_t* groupPath;
    const char16_t* name;  // null keeps the record's name; empty leaves the descriptor out
};

ScopedVariant Bytes(std::initializer_list<BYTE> bytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    BYTE* data = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    std::copy(bytes.begin(), bytes.end(), data);
    SafeArrayUnaccessData(array);
    return ScopedVariant(array);
}

std::vector<ExportedValue> EveryKindOfValue()
{
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<ExportedValue> rows;
    auto add = [&](ScopedVariant value, LONG exportKind, const char16_t* groupPath = nullptr,
                   const char16_t* name = nullptr) {
        rows.push_back({std::move(value), exportKind, groupPath, name});
    };
    add(ScopedVariant(1.1, VT_R4), kExportDisplay);  // the OLE text does not read back: 9 digits
    add(ScopedVariant(0.5, VT_R4), kExportDisplay);
    add(ScopedVariant(static_cast<double>(infinity), VT_R4), kExportDisplay);
    add(ScopedVariant(-2.5e-300), kExportDisplay);
    add(ScopedVariant(LONG{200}, VT_UI1), kExportDisplay);
    add(ScopedVariant(LONG{-3}, VT_I2), kExportDisplay);
    add(ScopedVariant(true), kExportDisplay);
    add(ScopedVariant(u"a & b < \"c\" \u00B0C \u00B5V"), kExportDisplay, nullptr, u"");
    add(Bytes({0x00, 0xAB, 0xFF}), kExportDisplay);
    add(ScopedVariant(45000.5, VT_DATE), kExportDisplay);
    add(ScopedVariant(), kExportDisplay, u"Sensor/1");
    add(ScopedVariant(LONG{7}, VT_UI1), kExportVariant, u"Sensor/1", u"");
    add(ScopedVariant(ULONG{4000000000u}), kExportVariant, u"A.B,C");
    add(ScopedVariant(LONG{-12}), kExportVariant);
    add(ScopedVariant(1.1, VT_R4), kExportVariant);
    add(ScopedVariant(3.25), kExportVariant);
    add(ScopedVariant(45000.25, VT_DATE), kExportVariant);
    add(ScopedVariant(u"x & <y> \"z\" 'q'"), kExportVariant, u"Sensor");
    add(Bytes({0x12, 0x34}), kExportVariant);
    add(ScopedVariant(LONG{5}, VT_I2), kExportVariant);  // no Variant form: the value stays empty
    return rows;
}

TEST_F(ParameterDocumentTest, TheDocumentOfEveryKindOfValueIsTheOneTheDtmHasAlwaysWritten)
{
    ConfiguredDtm d;
    d.Saved();
    std::vector<LONG> exported;
    for (const ParameterRecord& record : d.Data().Records())
        if (record.exportKind == kExportDisplay)
            exported.push_back(record.id);
    std::vector<ExportedValue> rows = EveryKindOfValue();
    ASSERT_GE(exported.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ParameterRecord& record = d.Record(exported[i]);
        ASSERT_EQ(S_OK, VariantCopy(&record.value, rows[i].value.ptr()));
        record.vartype = rows[i].value.type();
        record.valueKind = kValuePlain;
        record.exportKind = rows[i].exportKind;
        if (rows[i].groupPath != nullptr) {
            SysFreeString(record.groupPath);
            record.groupPath = SysAllocString(rows[i].groupPath);
        }
        if (rows[i].name != nullptr) {
            SysFreeString(record.name);
            record.name = SysAllocString(rows[i].name);
        }
    }
    std::ifstream file(K7140_FIXTURE_DIR "/parameter_document_every_value.xml", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::u16string text = d.Get();
    EXPECT_EQ(expected, WideToUtf8(text));
}

TEST_F(ParameterDocumentTest, OutsideTheConfiguredStatesThereIsNoDocument)
{
    ConfiguredDtm d;
    ScopedBstr document(u"left over");
    ScopedBstr text(d.Get());
    EXPECT_EQ(E_INVALIDARG, d.parameters->GetParameters(nullptr, nullptr));
    d.state->SetState(kStateDataComplete);
    EXPECT_EQ(S_FALSE, d.parameters->GetParameters(nullptr, document.Receive()));
    EXPECT_EQ(nullptr, document.Get());
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(S_FALSE, d.parameters->SetParameters(nullptr, text.Get(), &result));
    EXPECT_EQ(VARIANT_FALSE, result);
    EXPECT_EQ(E_INVALIDARG, d.parameters->SetParameters(nullptr, text.Get(), nullptr));
    EXPECT_EQ(0u, d.CallsOf("LockDataSet"));
}

TEST_F(ParameterDocumentTest, TheFormattedTextGoesOutWhenItDoesNotLoadOrNamesNoVariable)
{
    ConfiguredDtm d;
    // Without a device type the document stands without one.
    d.self->M().headerText.reset();
    std::u16string text = d.Get();
    frame::DocumentChecker checker;
    EXPECT_TRUE(checker.Check(text).Valid()) << checker.Check(text).ErrorText();
    EXPECT_EQ(486, Document(text).Count(kVariables));

    // A device type that breaks the text: the text itself, as formatted.
    d.self->M().headerText = u"<fdt:DtmDeviceType";
    text = d.Get();
    EXPECT_EQ(0u, text.find(u"<?xml version=\"1.0\"?> <FDT xmlns\t\t\t\t=\"x-schema:DTMParameterSchema.xml\""));
    EXPECT_NE(std::u16string::npos, text.find(u"\t<fdt:DtmDeviceType \t<DtmDevice fdt:tag=\"Norvel K71.40 DTM\">"));
    EXPECT_EQ(std::u16string::npos, text.find(u"ExportedVariables"));

    // No exported record: the formatted text, which loads.
    d.self->M().headerText.reset();
    for (LONG i = 0; i < d.Data().Count(); ++i)
        d.self->ParameterData().At(i).exportKind = kNotExported;
    text = d.Get();
    EXPECT_EQ(std::u16string::npos, text.find(u"ExportedVariables"));
    EXPECT_NE(std::u16string::npos, text.find(u"</DtmDevice> </FDT> "));

    // A data-set state without a text, and a tag that is no text, fail the call.
    ScopedBstr document;
    d.self->M().dataSetState = 4;
    EXPECT_EQ(E_FAIL, d.parameters->GetParameters(nullptr, document.Receive()));
    d.self->M().dataSetState = 1;
    VariantClear(&d.Record(1).value);
    EXPECT_EQ(E_INVALIDARG, d.parameters->GetParameters(nullptr, document.Receive()));
    EXPECT_EQ(nullptr, document.Get());

    // A document that does not load is not taken.
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(S_FALSE, d.Set(u"<FDT><DtmDevice>", &result));
    EXPECT_EQ(VARIANT_FALSE, result);
    EXPECT_EQ(0u, d.CallsOf("LockDataSet"));
}

TEST_F(ParameterDocumentTest, AnUnchangedDocumentGivenBackChangesNothing)
{
    ConfiguredDtm d;
    // Floats whose seven-digit text would read back as another value, and both infinities.
    const LONG first = WritableFloat(d.Data()), second = WritableFloat(d.Data(), first),
               third = WritableFloat(d.Data(), second);
    d.Store(first, ScopedVariant(static_cast<double>(std::nextafter(1.0f, 2.0f)), VT_R4));
    d.Store(second, ScopedVariant(static_cast<double>(std::numeric_limits<float>::infinity()), VT_R4));
    d.Store(third, ScopedVariant(-static_cast<double>(std::numeric_limits<float>::infinity()), VT_R4));
    d.Saved();
    d.frame->Clear();
    const std::vector<ScopedVariant> before = d.Values();

    const std::u16string text = d.Get();
    EXPECT_EQ(u"1.00000012", Document(text).Display(d.VariableName(first)));
    EXPECT_EQ(u"1.#INF", Document(text).Display(d.VariableName(second)));
    EXPECT_EQ(u"-1.#INF", Document(text).Display(d.VariableName(third)));
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(S_OK, d.Set(text, &result));
    EXPECT_EQ(VARIANT_TRUE, result);
    EXPECT_EQ(1u, d.CallsOf("LockDataSet"));
    EXPECT_EQ(1u, d.CallsOf("UnlockDataSet"));
    EXPECT_EQ(0u, d.CallsOf("SaveRequest"));
    EXPECT_TRUE(d.Messages().empty());
    const std::vector<ScopedVariant> after = d.Values();
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(d.Data().At(static_cast<LONG>(i)).id);
        EXPECT_EQ(before[i].type(), after[i].type());
        EXPECT_TRUE(IsVariantEqual(before[i], after[i]));
    }
    EXPECT_EQ(0u, d.Data().At(0).stateFlags & 0x100);
}

// One case of the document given back: how the frame and the document are prepared, and
// what the DTM answers, asks of the frame and reports.
struct SetCase {
    const char* name;
    std::function<void(ConfiguredDtm&, Document&)> prepare;
    HRESULT hr = S_OK;
    VARIANT_BOOL result = VARIANT_TRUE;
    std::size_t locks = 1, unlocks = 1, saveRequests = 1;
    std::vector<std::u16string> messages;
    std::function<void(ConfiguredDtm&)> check;
    const char16_t* role = u"operator";
};

const std::u16string k2001 = u"An error occurred during IDtmParameter::SetParameters";

std::vector<SetCase> SetCases()
{
    std::vector<SetCase> cases;
    for (const char16_t* infinity : {u"1.#INF", u"1,#INF", u"-1.#INF", u"-1,#INF"}) {
        const bool negative = infinity[0] == u'-';
        cases.push_back({"infinity text", [=](ConfiguredDtm& d, Document& doc) {
                             doc.SetDisplay(d.VariableName(WritableFloat(d.Data())), infinity);
                         }, S_OK, VARIANT_TRUE, 1, 1, 1, {}, {}});
        cases.back().check = [=](ConfiguredDtm& d) {
            const VARIANT& value = d.Record(WritableFloat(d.Data())).value;
            EXPECT_EQ(VT_R4, value.vt);
            EXPECT_TRUE(std::isinf(value.fltVal));
            EXPECT_EQ(negative, std::signbit(value.fltVal));
        };
    }
    // Nothing is stored: the tag keeps its value.
    auto tagKept = [](ConfiguredDtm& d) { EXPECT_EQ(std::u16string(u"Norvel K71.40 DTM"), d.Record(1).value.bstrVal); };
    auto newTag = [](ConfiguredDtm& d, Document& doc) {
        doc.Node(u"FDT/DtmDevice/@fdt:tag")->put_nodeValue(ScopedVariant(u"TT 202"));
    };
    auto tagStored = [](ConfiguredDtm& d) { EXPECT_EQ(std::u16string(u"TT 202"), d.Record(1).value.bstrVal); };

    cases.push_back({"observer", newTag, S_FALSE, VARIANT_FALSE, 0, 0, 0, {}, tagKept, u"observer"});
    cases.push_back({"locked by the frame",
                     [=](ConfiguredDtm& d, Document& doc) {
                         newTag(d, doc);
                         d.self->M().lockedByFrame = true;
                     },
                     S_OK, VARIANT_FALSE, 0, 0, 0, {k2001}, tagKept});
    cases.push_back({"lock refused",
                     [=](ConfiguredDtm& d, Document& doc) {
                         newTag(d, doc);
                         d.frameSide->Settings().lock.granted = false;
                     },
                     S_OK, VARIANT_FALSE, 1, 0, 0, {k2001}, tagKept});
    cases.push_back({"LockDataSet fails",
                     [=](ConfiguredDtm& d, Document& doc) {
                         newTag(d, doc);
                         d.frameSide->Settings().lock.hr = E_ACCESSDENIED;
                     },
                     E_ACCESSDENIED, VARIANT_FALSE, 1, 0, 0, {}, tagKept});
    // The lock an open function view holds: the document uses it and gives nothing back.
    cases.push_back({"lock held before for an open view",
                     [=](ConfiguredDtm& d, Document& doc) {
                         newTag(d, doc);
                         d.self->openFunctions = 1;
                         d.self->M().dataSetLock = DataSetLock::Held;
                     },
                     S_OK, VARIANT_TRUE, 0, 0, 1, {}, [=](ConfiguredDtm& d) {
                         tagStored(d);
                         EXPECT_TRUE(DataSetLockHeld(d.self->M()));
                     }});
    cases.push_back({"UnlockDataSet fails",
                     [=](ConfiguredDtm& d, Document& doc) {
                         newTag(d, doc);
                         d.frameSide->Settings().unlock.hr = E_UNEXPECTED;
                     },
                     E_UNEXPECTED, VARIANT_TRUE, 1, 1, 1, {}, tagStored});
    cases.push_back({"no tag",
                     [](ConfiguredDtm& d, Document& doc) {
                         doc.Remove(u"FDT/DtmDevice/@fdt:tag");
                         doc.SetDisplay(d.VariableName(WritableFloat(d.Data())), u"7.5");
                     },
                     S_FALSE, VARIANT_FALSE, 1, 1, 0, {}, [](ConfiguredDtm& d) {
                         EXPECT_NE(7.5f, d.Record(WritableFloat(d.Data())).value.fltVal);
                     }});
    cases.push_back({"no bus information",
                     [=](ConfiguredDtm& d, Document& doc) {
                         newTag(d, doc);
                         doc.Remove(u"FDT/DtmDevice/BusInformation");
                     },
                     E_FAIL, VARIANT_FALSE, 1, 1, 1, {}, tagStored});
    cases.push_back({"letters for a float",
                     [](ConfiguredDtm& d, Document& doc) {
                         doc.SetDisplay(d.VariableName(WritableFloat(d.Data())), u"abc");
                     },
                     S_OK, VARIANT_FALSE, 1, 1, 0, {k2001}, [](ConfiguredDtm& d) {
                         EXPECT_EQ(VT_R4, d.Record(WritableFloat(d.Data())).value.vt);
                     }});
    cases.push_back({"letters for a float, translated message",
                     [](ConfiguredDtm& d, Document& doc) {
                         d.self->translations[u"localization/ToolkitMessages/Message[@id=\"2001\"]"] = u"Fehler %s%n";
                         doc.SetDisplay(d.VariableName(WritableFloat(d.Data())), u"abc");
                     },
                     S_OK, VARIANT_FALSE, 1, 1, 0, {u"Fehler %s%n"}, {}});
    cases.push_back({"read-only device parameter with another value",
                     [](ConfiguredDtm& d, Document& doc) {
                         doc.SetDisplay(d.VariableName(ReadOnlyDevice(d.Data(), VT_R4)), u"99.5");
                     },
                     S_OK, VARIANT_TRUE, 1, 1, 0, {}, [](ConfiguredDtm& d) {
                         EXPECT_NE(99.5f, d.Record(ReadOnlyDevice(d.Data(), VT_R4)).value.fltVal);
                     }});
    cases.push_back({"foreign variable",
                     [](ConfiguredDtm& d, Document& doc) {
                         doc.AddVariable(d.VariableName(WritableFloat(d.Data())), u"foreign", u"1", false);
                     },
                     S_OK, VARIANT_FALSE, 1, 1, 0, {k2001}, {}});
    cases.push_back({"two variables of one name: the first is read",
                     [](ConfiguredDtm& d, Document& doc) {
                         const std::u16string name = d.VariableName(WritableFloat(d.Data()));
                         doc.AddVariable(name, name, u"3.25", true);
                     },
                     S_OK, VARIANT_FALSE, 1, 1, 1, {k2001}, [](ConfiguredDtm& d) {
                         EXPECT_EQ(3.25f, d.Record(WritableFloat(d.Data())).value.fltVal);
                     }});
    cases.push_back({"several changes",
                     [=](ConfiguredDtm& d, Document& doc) {
                         newTag(d, doc);
                         const LONG first = WritableFloat(d.Data());
                         doc.SetDisplay(d.VariableName(first), u"1.5");
                         doc.SetDisplay(d.VariableName(WritableFloat(d.Data(), first)), u"2.5");
                     },
                     S_OK, VARIANT_TRUE, 1, 1, 1, {}, [=](ConfiguredDtm& d) {
                         tagStored(d);
                         const LONG first = WritableFloat(d.Data());
                         EXPECT_EQ(1.5f, d.Record(first).value.fltVal);
                         EXPECT_EQ(2.5f, d.Record(WritableFloat(d.Data(), first)).value.fltVal);
                         // The one save request comes once the data set is unlocked again.
                         const auto calls = d.frame->Calls();
                         std::vector<std::string> order;
                         for (const auto& call : calls)
                             if (call.method == "UnlockDataSet" || call.method == "SaveRequest")
                                 order.push_back(call.method);
                         EXPECT_EQ((std::vector<std::string>{"UnlockDataSet", "SaveRequest"}), order);
                     }});
    return cases;
}

TEST_F(ParameterDocumentTest, DocumentsGivenBack)
{
    for (const SetCase& c : SetCases()) {
        SCOPED_TRACE(c.name);
        ConfiguredDtm d(c.role);
        d.Saved();
        Document document(d.Get());
        c.prepare(d, document);
        d.frame->Clear();
        VARIANT_BOOL result = c.result == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
        EXPECT_EQ(c.hr, d.Set(document.Xml(), &result));
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.locks, d.CallsOf("LockDataSet"));
        EXPECT_EQ(c.unlocks, d.CallsOf("UnlockDataSet"));
        EXPECT_EQ(c.saveRequests, d.CallsOf("SaveRequest"));
        EXPECT_EQ(c.messages, d.Messages());
        if (c.check)
            c.check(d);
    }
}

}  // namespace
}  // namespace k7140::test
