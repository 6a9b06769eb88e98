#include "resources/registry_scripts.h"

#include "platform/registry/registrar.h"
#include "platform/registry/registry_text.h"

namespace k7140 {

namespace {

// How a form writes each of its three keys.
struct FormShape {
    RegistryForm form;
    bool progIdForceRemove;
    bool versionIndependentForceRemove;
    enum class ClassKey { Plain, Full, Control } classKey;
};

constexpr FormShape kShapes[] = {
    {RegistryForm::A, true, true, FormShape::ClassKey::Full},
    {RegistryForm::B, false, false, FormShape::ClassKey::Plain},
    {RegistryForm::C, false, false, FormShape::ClassKey::Control},
    {RegistryForm::D, false, true, FormShape::ClassKey::Control},
    {RegistryForm::E, false, false, FormShape::ClassKey::Full},
};

constexpr char16_t kInprocServer[] = uR"(
            'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            })";

constexpr char16_t kFullEntries[] = uR"(
            ProgID = s '%PROGID%'
            VersionIndependentProgID = s '%VIPROGID%')";

constexpr char16_t kTypeLib[] = uR"(
            TypeLib = s '%LIBID%')";

constexpr char16_t kControlEntries[] = uR"(
            'Control'
            'Insertable'
            ToolboxBitmap32 = s '%MODULE%, %BITMAP%'
            MiscStatus = s '0'
            {
                '1' = s '131473'
            }
            Version = s '1.0')";

std::u16string Flag(bool forceRemove)
{
    return forceRemove ? u"ForceRemove " : u"";
}

}  // namespace

std::u16string RegistryScript(RegistryForm form)
{
    const FormShape* shape = &kShapes[0];
    for (const FormShape& candidate : kShapes)
        if (candidate.form == form)
            shape = &candidate;

    std::u16string script = u"HKCR\n{\n";
    script += u"    " + Flag(shape->progIdForceRemove) + u"%PROGID% = s '%DESCRIPTION%'\n";
    script += u"    {\n        CLSID = s '%CLSID%'\n    }\n";
    script += u"    " + Flag(shape->versionIndependentForceRemove) + u"%VIPROGID% = s '%DESCRIPTION%'\n";
    script += u"    {\n        CLSID = s '%CLSID%'\n        CurVer = s '%PROGID%'\n    }\n";
    script += u"    NoRemove CLSID\n    {\n";
    script += u"        ForceRemove %CLSID% = s '%DESCRIPTION%'\n        {";
    if (shape->classKey != FormShape::ClassKey::Plain)
        script += kFullEntries;
    script += kInprocServer;
    if (shape->classKey == FormShape::ClassKey::Control)
        script += kControlEntries;
    if (shape->classKey != FormShape::ClassKey::Plain)
        script += kTypeLib;
    script += u"\n        }\n    }\n}\n";
    return script;
}

HRESULT UpdateClassRegistry(const ClassTableRow& row, const std::u16string& modulePath, bool doRegister)
{
    CRegObject registrar;
    const std::u16string bitmap = [&] {
        const std::string digits = std::to_string(row.bitmapId);
        return std::u16string(digits.begin(), digits.end());
    }();
    const std::u16string replacements[][2] = {
        {u"MODULE", modulePath},
        {u"DESCRIPTION", ClassDescription(row)},
        {u"PROGID", row.progId},
        {u"VIPROGID", VersionIndependentProgId(row)},
        {u"CLSID", GuidText(row.clsid)},
        {u"LIBID", GuidText(LIBID_QX_6620Lib)},
        {u"BITMAP", bitmap},
    };
    for (const auto& [key, item] : replacements)
        registrar.AddReplacement(key.c_str(), item.c_str());
    const std::u16string script = RegistryScript(row.form);
    return doRegister ? registrar.StringRegister(script.c_str()) : registrar.StringUnregister(script.c_str());
}

}  // namespace k7140
