// The five registry script forms, held against the keys each must write and remove.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/automation/code_page.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_text.h"
#include "support/registry_test_file.h"
#include "resources/class_table.h"
#include "resources/registry_scripts.h"

namespace {

using k7140::ClassTableRow;
using k7140::FindClassRow;

// One row per registry form. It holds the class id as text, the two ProgIDs and the description
// the keys must carry, and two flags that say which optional groups of keys the form writes under
// its CLSID key.
struct FormCase {
    const char* form;
    const char* clsid;
    const char16_t* progId;
    const char16_t* versionIndependent;
    const char16_t* description;
    bool progIdUnderClsid;  // ProgID, VersionIndependentProgID and TypeLib under the CLSID key
    bool control;           // Control, Insertable, ToolboxBitmap32, MiscStatus, Version
    // Resource number that follows the module path in ToolboxBitmap32. It is read only when
    // control is set, so the non-control rows pass nullptr.
    const char16_t* bitmap;
};

// gtest finds this overload by argument-dependent lookup, so a failing parameter is printed as its
// form letter rather than as raw struct bytes.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << "form " << c.form;
}

class RegistryFormsTest : public ::testing::TestWithParam<FormCase> {
protected:
    // Each instantiated test constructs its own ScopedRegistryFile and destroys it after the body,
    // so whatever registry state it scopes lasts for one form only.
    ScopedRegistryFile file_;
};

TEST_P(RegistryFormsTest, WritesAndRemovesTheKeysOfItsForm)
{
    const FormCase& c = GetParam();
    // The HRESULT of CLSIDFromString is not checked here. A string the class table does not know
    // shows up instead as the null row asserted just below.
    const GUID clsid = [&] {
        GUID g{};
        const std::u16string text = Utf8ToWide(c.clsid);
        CLSIDFromString(text.c_str(), &g);
        return g;
    }();
    const ClassTableRow* row = FindClassRow(clsid);
    ASSERT_NE(nullptr, row);
    // The path is only written and read back unchanged. It is also the prefix expected in
    // ToolboxBitmap32.
    const std::u16string module = u"/usr/lib/k7140/libnorvel_k7140.so";
    const std::u16string clsidText = Utf8ToWide(c.clsid);
    // The path is relative to HKEY_CLASSES_ROOT, as every ClassesRootText and ClassesRootKeyExists
    // lookup here is.
    const std::u16string classKey = u"CLSID\\" + clsidText;

    // With true, registration must write the keys common to every form: both ProgID keys with the
    // description and CLSID, CurVer pointing at the versioned ProgID, and the class key with
    // Programmable and an Apartment InprocServer32.
    ASSERT_EQ(S_OK, k7140::UpdateClassRegistry(*row, module, true));
    EXPECT_EQ(c.description, ClassesRootText(c.progId));
    EXPECT_EQ(clsidText, ClassesRootText(std::u16string(c.progId) + u"\\CLSID"));
    EXPECT_EQ(c.description, ClassesRootText(c.versionIndependent));
    EXPECT_EQ(clsidText, ClassesRootText(std::u16string(c.versionIndependent) + u"\\CLSID"));
    EXPECT_EQ(c.progId, ClassesRootText(std::u16string(c.versionIndependent) + u"\\CurVer"));
    EXPECT_EQ(c.description, ClassesRootText(classKey));
    EXPECT_TRUE(ClassesRootKeyExists(classKey + u"\\Programmable"));
    EXPECT_EQ(module, ClassesRootText(classKey + u"\\InprocServer32"));
    EXPECT_EQ(u"Apartment", ClassesRootText(classKey + u"\\InprocServer32", u"ThreadingModel"));

    // These three subkeys come and go together with progIdUnderClsid. Among the rows, only form B
    // leaves all three absent.
    EXPECT_EQ(c.progIdUnderClsid, ClassesRootKeyExists(classKey + u"\\ProgID"));
    EXPECT_EQ(c.progIdUnderClsid, ClassesRootKeyExists(classKey + u"\\VersionIndependentProgID"));
    EXPECT_EQ(c.progIdUnderClsid, ClassesRootKeyExists(classKey + u"\\TypeLib"));
    if (c.progIdUnderClsid) {
        EXPECT_EQ(c.progId, ClassesRootText(classKey + u"\\ProgID"));
        EXPECT_EQ(c.versionIndependent, ClassesRootText(classKey + u"\\VersionIndependentProgID"));
        // The TypeLib value is the same text for every form that writes it.
        EXPECT_EQ(u"{C38FA574-EDEA-46B9-80B7-D0413FFA71EF}", ClassesRootText(classKey + u"\\TypeLib"));
    }
    // Control and Insertable follow the control flag, which only forms C and D set.
    EXPECT_EQ(c.control, ClassesRootKeyExists(classKey + u"\\Control"));
    EXPECT_EQ(c.control, ClassesRootKeyExists(classKey + u"\\Insertable"));
    if (c.control) {
        // The module path and bitmap id are joined with a comma and a space. For form D that gives
        // the module path followed by ", 224".
        EXPECT_EQ(module + u", " + c.bitmap, ClassesRootText(classKey + u"\\ToolboxBitmap32"));
        EXPECT_EQ(u"0", ClassesRootText(classKey + u"\\MiscStatus"));
        EXPECT_EQ(u"131473", ClassesRootText(classKey + u"\\MiscStatus\\1"));
        EXPECT_EQ(u"1.0", ClassesRootText(classKey + u"\\Version"));
    } else {
        // For a non-control form, MiscStatus must be absent, not merely empty.
        EXPECT_FALSE(ClassesRootKeyExists(classKey + u"\\MiscStatus"));
    }

    // With false, unregistering must drop both ProgID keys and the whole class key with its
    // subkeys. The shared CLSID parent must survive.
    ASSERT_EQ(S_OK, k7140::UpdateClassRegistry(*row, module, false));
    EXPECT_FALSE(ClassesRootKeyExists(c.progId));
    EXPECT_FALSE(ClassesRootKeyExists(c.versionIndependent));
    EXPECT_FALSE(ClassesRootKeyExists(classKey));
    EXPECT_TRUE(ClassesRootKeyExists(u"CLSID"));
}

// The lambda names each instantiation by its form letter, so a failure reads as, for example,
// Forms/RegistryFormsTest.WritesAndRemovesTheKeysOfItsForm/C.
INSTANTIATE_TEST_SUITE_P(
    Forms, RegistryFormsTest,
    ::testing::Values(
        // A: the DTM, described as Revision_1
        FormCase{"A", "{9350914D-42F2-4F05-97F1-9BA86A57B4EE}", u"NORVEL_K7140.NORVEL_K7140_Rev001.1",
                 u"NORVEL_K7140.NORVEL_K7140_Rev001", u"NORVEL_K7140_Revision_1 DTM", true, false, nullptr},
        // B: a plain property page, no ProgID under its CLSID key
        FormCase{"B", "{B2DB16F3-14C1-4E25-BA83-386CC53AF954}", u"NORVEL_K7140.Page_alarm_state_1.1",
                 u"NORVEL_K7140.Page_alarm_state_1", u"Page_alarm_state_1 Class", false, false, nullptr},
        // C: the icon view
        FormCase{"C", "{72DF58C5-212B-4B19-BA59-2221C0D99729}", u"NORVEL_K7140.IconView.1", u"NORVEL_K7140.IconView",
                 u"IconView Class", true, true, u"118"},
        // D: a control-form page with a shortened ProgID
        FormCase{"D", "{5C91C0E0-BF98-4064-B76F-084187B87A9B}", u"NORVEL_K7140.Page_simulation002.1",
                 u"NORVEL_K7140.Page_simulation002", u"Page_simulation_input_1 Ctrl", true, true, u"224"},
        // E: the worker
        FormCase{"E", "{48853E41-25AE-4233-AA29-8B2AC198DEF9}", u"NORVEL_K7140.DtmThread.1", u"NORVEL_K7140.DtmThread",
                 u"DtmThread Class", true, false, nullptr}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.form); });

// Forms B, C and E leave their ProgID keys in place when another class's key hangs below
// them; D and A force theirs away.
TEST(RegistryFormsKeep, PlainProgIdKeysAreOnlyRemovedWhenEmpty)
{
    // This test is not parameterised, so it makes its own registry scope.
    ScopedRegistryFile file;
    const ClassTableRow* page = FindClassRow(MakeGuid("{B2DB16F3-14C1-4E25-BA83-386CC53AF954}"));
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(S_OK, k7140::UpdateClassRegistry(*page, u"/m.so", true));
    // The extra subkey goes under the version-independent ProgID only. The versioned ProgID, which
    // gets no extra subkey, is still expected to vanish.
    ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, u"NORVEL_K7140.Page_alarm_state_1\\Extra", nullptr, u"x"));
    ASSERT_EQ(S_OK, k7140::UpdateClassRegistry(*page, u"/m.so", false));
    EXPECT_TRUE(ClassesRootKeyExists(u"NORVEL_K7140.Page_alarm_state_1\\Extra"));
    // Unregistering still removes the CLSID subkey it wrote under the kept ProgID key.
    EXPECT_FALSE(ClassesRootKeyExists(u"NORVEL_K7140.Page_alarm_state_1\\CLSID"));
    EXPECT_FALSE(ClassesRootKeyExists(u"NORVEL_K7140.Page_alarm_state_1.1"));
}

TEST(ClassTableTest, HoldsTheFiftyFiveClassesInMapOrder)
{
    const auto table = k7140::ClassTable();
    // The count must match exactly. The indexed checks below, up to row 54, rely on it.
    ASSERT_EQ(55u, table.size());
    EXPECT_EQ(std::u16string(u"Quortex_6620_Revision_2"), table[0].className);
    EXPECT_EQ(std::u16string(u"DtmThread"), table[1].className);
    EXPECT_EQ(std::u16string(u"TableView"), table[2].className);
    EXPECT_EQ(std::u16string(u"Parametrization"), table[3].className);
    EXPECT_EQ(std::u16string(u"IconView"), table[54].className);
    // Each row adds its clsid and iid. Fifty-five rows reach 110 distinct GUIDs only if no id
    // repeats within a row or across rows.
    std::set<GUID> ids;
    int plain = 0;
    int control = 0;
    for (const ClassTableRow& row : table) {
        ids.insert(row.clsid);
        ids.insert(row.iid);
        // rfind with start position 0 can only match at the start, so comparing its result with 0
        // is a starts-with test.
        EXPECT_EQ(0, std::u16string(row.progId).rfind(u"NORVEL_K7140.", 0));
        EXPECT_EQ(u".1", std::u16string(row.progId).substr(std::u16string(row.progId).size() - 2));
        // Only classes whose name begins with "Page_" are counted. Each bool comparison adds 0 or
        // 1 to its counter.
        if (std::u16string(row.className).rfind(u"Page_", 0) == 0) {
            plain += row.form == k7140::RegistryForm::B;
            control += row.form == k7140::RegistryForm::D;
            if (row.form == k7140::RegistryForm::D) {
                // For a form D page the bitmap resource sits just below its script. For example,
                // scriptId 225 requires bitmapId 224.
                EXPECT_EQ(row.scriptId - 1, row.bitmapId);
            }
        }
    }
    EXPECT_EQ(110u, ids.size());  // every class and interface id is its own
    // 21 plus 29 gives 50, the number of rows from index 4 to 53 that the ordering loop walks.
    EXPECT_EQ(21, plain);
    EXPECT_EQ(29, control);
    // Pages are in reverse alphabetical order, letters compared without regard to case.
    for (std::size_t i = 5; i < 54; ++i) {
        std::u16string a(table[i - 1].className), b(table[i].className);
        // Only ASCII A to Z are folded, by adding 32 (for example 'A', 65, becomes 'a', 97).
        // Underscores and digits compare as they stand, so '_' (95) sorts below every lower-case
        // letter.
        for (auto* s : {&a, &b})
            for (auto& ch : *s)
                if (ch >= u'A' && ch <= u'Z')
                    ch = static_cast<char16_t>(ch + 32);
        // The comparison is strict, so two pages whose names fold to the same text would fail.
        EXPECT_GT(a, b);
    }
}

}  // namespace
