// The DP-V1 error code check with the names of Error_Code_1, the text of the frame's
// communication error, and the unpacking of a transaction answer.
#include <gtest/gtest.h>

#include "comm/comm_documents.h"
#include "comm/comm_values.h"
#include "comm/dpv1_error.h"
#include "comm/transaction_document.h"
#include "support/test_channel.h"

namespace k7140::test {
namespace {

// The check on a text that held "kept" before.
std::u16string Check(const VARIANT& code, bool* isError, HRESULT* hr)
{
    BSTR text = SysAllocString(u"kept");
    *hr = CheckDpv1ErrorCode(code, &text, isError);
    ScopedBstr owned;
    owned.Reset(text);
    return std::u16string(owned.View());
}

TEST(Dpv1ErrorCode, ErrorsAreNamedByTheirSecondByte)
{
    const struct {
        ScopedVariant code;
        bool isError;
        const char16_t* text;
    } rows[] = {
        {Bytes({}), false, u"kept"},
        {Bytes({0, 0, 0}), false, u"kept"},
        {Bytes({0x00, 0xB6, 0x00}), true, u"ErrorCode 00B600 received! Access denied"},
        {Bytes({0x80, 0xB0, 0x00}), true, u"ErrorCode 80B000 received! Invalid index"},
        {Bytes({0x80, 0xA3, 0x00}), true, u"ErrorCode 80A300 received! "},  // not in the table
        {Bytes({0x80, 0xFF, 0x00}), true, u"ErrorCode 80FF00 received! Abort"},
        {Bytes({0x80, 0xB0}), true, u"ErrorCode 80B0 received! "},           // fewer than three bytes
        {Bytes({0x80, 0xC2, 0x00, 0x07}), true, u"ErrorCode 80C20007 received! Resource busy"},
        {Bytes({0x00, 0x00, 0x01}), true, u"ErrorCode 000001 received! "},
    };
    for (const auto& row : rows) {
        bool isError = !row.isError;
        HRESULT hr = E_FAIL;
        EXPECT_EQ(Check(row.code.Get(), &isError, &hr), row.text);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(isError, row.isError) << Narrow(row.text);
    }
}

TEST(Dpv1ErrorCode, EveryNamedErrorCode)
{
    const struct {
        BYTE code;
        const char16_t* name;
    } names[] = {
        {0xA0, u"Read error"}, {0xA1, u"Write error"}, {0xA2, u"Module failure"}, {0xA7, u"Reserved"},
        {0xA8, u"Version conflict"}, {0xA9, u"Feature not supported"}, {0xAF, u"User specific"},
        {0xB0, u"Invalid index"}, {0xB1, u"Write length error"}, {0xB2, u"Invalid slot"}, {0xB3, u"Type conflict"},
        {0xB4, u"Invalid area"}, {0xB5, u"State conflict"}, {0xB6, u"Access denied"}, {0xB7, u"Invalid range"},
        {0xB8, u"Invalid parameter"}, {0xB9, u"Invalid type"}, {0xBF, u"User specific"},
        {0xC0, u"Read constrain conflict"}, {0xC1, u"Write constrain conflict"}, {0xC2, u"Resource busy"},
        {0xC3, u"Resource unavailable"}, {0xC7, u"Reserved"}, {0xCF, u"User specific"}, {0xFF, u"Abort"},
    };
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        const std::u16string_view name = Dpv1ErrorName(static_cast<BYTE>(code));
        named += name.empty() ? 0 : 1;
        for (const auto& row : names) {
            if (row.code == code) {
                EXPECT_EQ(name, row.name) << code;
            }
        }
    }
    EXPECT_EQ(named, 25);
}

TEST(Dpv1ErrorCode, OnlyOneDimensionalByteArraysAreChecked)
{
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    ScopedVariant square(SafeArrayCreate(VT_UI1, 2, bounds));
    bool isError = true;
    HRESULT hr = S_OK;
    EXPECT_EQ(Check(square.Get(), &isError, &hr), u"kept");
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_FALSE(isError);
    Check(ScopedVariant(u"80B600").Get(), &isError, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(CheckDpv1ErrorCode(Bytes({1}).Get(), nullptr, &isError), E_INVALIDARG);
}

TEST(CommunicationErrorText, ErrorCodeAndDescriptorWhenPresent)
{
    Apartment apartment;
    auto handler = SchemaHandler();
    const struct {
        std::u16string document;
        bool found;
        const char16_t* text;
    } rows[] = {
        {CommunicationErrorDocument(u"0A", u"Timeout"), true, u"ERROR: errorCode = 0A descr = Timeout"},
        {CommunicationErrorDocument(u"0102", u""), true, u"ERROR: errorCode = 0102"},
        {CommunicationErrorDocument(u"", u"Line &lt;down&gt; &amp; &quot;%s&quot;"), true,
         u"ERROR: descr = Line <down> & \"%s\""},  // an outside text, taken as it is
        {CommunicationErrorDocument(u"", u""), true, u"ERROR:"},
        {ReadResponseDocument(u"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B", u"00"), false, u"kept"},
    };
    for (const auto& row : rows) {
        ComPtr<IXMLDOMDocument2> document = LoadValidated(*handler, row.document);
        ASSERT_NE(document, nullptr) << Narrow(row.document);
        BSTR text = SysAllocString(u"kept");
        EXPECT_EQ(GetCommunicationErrorText(document.Get(), &text), row.found);
        ScopedBstr owned;
        owned.Reset(text);
        EXPECT_EQ(owned.View(), std::u16string_view(row.text));
    }
}

TEST(TransactionDocument, UnpacksTheAnswerOrSaysWhatIsMissing)
{
    Apartment apartment;
    auto handler = SchemaHandler();
    const std::u16string reference = u"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B";
    const std::u16string start =
        u"<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";
    const struct {
        const char* what;
        std::u16string document;
        HRESULT answer;
        TransactionAnswer kind;
        const char16_t* errorCode;
        const char16_t* bytes;
    } rows[] = {
        {"read", ReadResponseDocument(reference, u"4248000080", u"000000"), S_OK, TransactionAnswer::ReadResponse,
         u"000000", u"4248000080"},
        {"write", WriteResponseDocument(reference, u"80B600"), S_OK, TransactionAnswer::WriteResponse, u"80B600", u""},
        {"communication error", CommunicationErrorDocument(u"01", u"x"), S_OK, TransactionAnswer::CommunicationError,
         u"", u""},
        {"a connect answer is no transaction answer", ConnectResponseDocument(reference), E_INVALIDARG,
         TransactionAnswer::CommunicationError, u"", u""},
        {"read without errorCode",
         start + u"<ReadResponse communicationReference=\"" + reference +
             u"\"><fdt:CommunicationData byteArray=\"00\"/></ReadResponse></FDT>",
         E_FAIL, TransactionAnswer::ReadResponse, u"", u""},
        {"read without data", start + u"<ReadResponse errorCode=\"\" communicationReference=\"" + reference + u"\"/></FDT>", E_FAIL,
         TransactionAnswer::ReadResponse, u"", u""},
        {"write without reference", start + u"<WriteResponse errorCode=\"\"/></FDT>", E_FAIL,
         TransactionAnswer::WriteResponse, u"", u""},
    };
    for (const auto& row : rows) {
        ComPtr<IXMLDOMDocument2> document = LoadValidated(*handler, row.document);
        ASSERT_NE(document, nullptr) << row.what;
        TransactionAnswer kind = TransactionAnswer::CommunicationError;
        ScopedVariant errorCode;
        ScopedVariant received;
        ScopedVariant bytes;
        EXPECT_EQ(DPV1_UnpackTransactionDoc(document.Get(), &kind, errorCode.Receive(), received.Receive(), bytes.Receive()),
                  row.answer)
            << row.what;
        if (row.answer != S_OK || kind == TransactionAnswer::CommunicationError)
            continue;
        EXPECT_EQ(kind, row.kind) << row.what;
        EXPECT_EQ(HexOf(errorCode.Get()), row.errorCode) << row.what;
        EXPECT_EQ(TextOf(received.Get().bstrVal), reference) << row.what;
        if (kind == TransactionAnswer::ReadResponse) {
            EXPECT_EQ(HexOf(bytes.Get()), row.bytes) << row.what;
        }
    }
}

}  // namespace
}  // namespace k7140::test
