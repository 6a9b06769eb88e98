#include "resources/page_catalogue.h"

#include <algorithm>

namespace k7140 {

namespace {

constexpr PageCatalogueRow kPageCatalogue[] = {
    {u"Page_alarm_lim_1", MakeGuid("{A1A3F451-F3FE-458D-8C94-D30E332FC2C3}"), MakeGuid("{26586D40-55A0-4DAB-90DD-18B435F9ACA5}"), u"Page_alarm_lim_1", 515, PageForm::Control, 516, 276, 91, 511, u"View\\Alarm Status\\Analog Input 1 Alarm Limits", 512, 513, 4, PageView::Parametrization, 26, PageGroup::Alarm},
    {u"Page_alarm_lim_2", MakeGuid("{66F0C07E-F571-49D4-9DA7-18A781CB71AB}"), MakeGuid("{3D9642DA-13BB-4060-A630-FAEA93A0AD8F}"), u"Page_alarm_lim_2", 535, PageForm::Control, 536, 276, 91, 531, u"View\\Alarm Status\\Analog Input 2 Alarm Limits", 532, 533, 4, PageView::Parametrization, 29, PageGroup::Alarm},
    {u"Page_alarm_state_1", MakeGuid("{B2DB16F3-14C1-4E25-BA83-386CC53AF954}"), MakeGuid("{2B266EF6-90C5-4731-972D-3032DFE39CF8}"), u"Page_alarm_state_1", 545, PageForm::Plain, 549, 286, 466, 546, u"View\\Alarm Status\\Analog Input 1 Alarm States", 547, 548, 28, PageView::Parametrization, 27, PageGroup::Alarm},
    {u"Page_alarm_state_2", MakeGuid("{2D70AA79-B00E-45FE-B669-184655D6DFCB}"), MakeGuid("{8AB5A100-D9F5-4F11-8C35-5F29970BCD67}"), u"Page_alarm_state_2", 557, PageForm::Plain, 567, 286, 466, 558, u"View\\Alarm Status\\Analog Input 2 Alarm States", 559, 560, 28, PageView::Parametrization, 30, PageGroup::Alarm},
    {u"Page_alarm_sum_1", MakeGuid("{66A0B14C-3E77-49B9-BBF5-25490B964AD5}"), MakeGuid("{BBFBBC99-73DC-42E2-8C9E-48A1B6D52476}"), u"Page_alarm_sum_1", 505, PageForm::Control, 506, 286, 271, 501, u"View\\Alarm Status\\Analog Input 1 Alarm Summary", 502, 503, 5, PageView::Parametrization, 25, PageGroup::Alarm},
    {u"Page_alarm_sum_2", MakeGuid("{95919AF5-669E-4D09-98C6-3C731B143EFF}"), MakeGuid("{F4022E79-0F0F-4D46-BE52-B8DDD80D5BF6}"), u"Page_alarm_sum_2", 525, PageForm::Control, 526, 286, 271, 521, u"View\\Alarm Status\\Analog Input 2 Alarm Summary", 522, 523, 5, PageView::Parametrization, 28, PageGroup::Alarm},
    {u"Page_channel_1", MakeGuid("{BE0571A6-E107-427D-A56C-6EC85F330990}"), MakeGuid("{290D3F43-CB47-4A29-B7BC-2A7F7068DA16}"), u"Page_channel_1", 345, PageForm::Control, 346, 231, 31, 341, u"Device\\Change Channel\\AI Block Channel 1", 342, 343, 1, PageView::Parametrization, 10, PageGroup::Setting},
    {u"Page_channel_2", MakeGuid("{D1CA6C97-7DB6-4E2A-A67E-1577C565D436}"), MakeGuid("{BE13395D-8152-44B5-9E4E-55E98F44481F}"), u"Page_channel_2", 355, PageForm::Control, 356, 231, 31, 351, u"Device\\Change Channel\\AI Block Channel 2", 352, 353, 1, PageView::Parametrization, 11, PageGroup::Setting},
    {u"Page_diagnosis_func1_block", MakeGuid("{9168F04B-7B6D-4F12-A542-3186369A7227}"), MakeGuid("{27272EC8-B2D7-4F18-AF1C-955EC9176C23}"), u"Page_diagnosis_01F", 595, PageForm::Control, 596, 276, 211, 591, u"View\\Device Status\\Analog Input Block 1", 592, 593, 11, PageView::Parametrization, 35, PageGroup::BlockStatus},
    {u"Page_diagnosis_func2_block", MakeGuid("{4ABACB02-E2DB-4752-8E57-BD0EECCD193B}"), MakeGuid("{E51553DB-1712-46C7-BB65-A13EF27DFD16}"), u"Page_diagnosis_020", 605, PageForm::Control, 606, 276, 211, 601, u"View\\Device Status\\Analog Input Block 2", 602, 603, 11, PageView::Parametrization, 36, PageGroup::BlockStatus},
    {u"Page_diagnosis_general", MakeGuid("{9754C119-C92D-4BC6-A4BA-E11FC10C3D0F}"), MakeGuid("{E2B27395-1974-48C7-A094-3ADE965CC89C}"), u"Page_diagnosis_01B", 555, PageForm::Control, 556, 281, 345, 551, u"View\\Device Status\\General", 552, 553, 12, PageView::Parametrization, 31, PageGroup::BlockStatus},
    {u"Page_diagnosis_phys_block", MakeGuid("{E5C48BD0-72E7-4466-B96C-990C9E72C9A7}"), MakeGuid("{F9C22A11-42BB-4166-87D3-E9471F226ABE}"), u"Page_diagnosis_01C", 565, PageForm::Control, 566, 276, 191, 561, u"View\\Device Status\\Physical Block", 562, 563, 10, PageView::Parametrization, 32, PageGroup::BlockStatus},
    {u"Page_diagnosis_trans1_block", MakeGuid("{A9D86D77-081D-4307-BF26-95FD914C6ADD}"), MakeGuid("{3F6A026E-8A4E-4AEB-9EDF-650FF5134B8A}"), u"Page_diagnosis_01D", 575, PageForm::Control, 576, 276, 211, 571, u"View\\Device Status\\Transducer Block", 572, 573, 11, PageView::Parametrization, 33, PageGroup::BlockStatus},
    {u"Page_diagnosis_trans2_block", MakeGuid("{44F285FA-1E23-4702-B8EE-CD6B86CC5325}"), MakeGuid("{81258467-52BD-45F9-A5E8-CB56646D4DBD}"), u"Page_diagnosis_01E", 585, PageForm::Control, 586, 276, 211, 581, u"View\\Device Status\\Custom Lineraization Block", 582, 583, 11, PageView::Parametrization, 34, PageGroup::BlockStatus},
    {u"Page_display_measure", MakeGuid("{14BEF115-DA69-435C-9FC3-FED21D94DEF4}"), MakeGuid("{A3B509EC-71BB-4F4F-9CB8-3EC8F537E547}"), u"Page_display_me017", 455, PageForm::Control, 456, 306, 251, 451, u"View\\Display\\Measured Value", 452, 453, 12, PageView::Parametrization, 22, PageGroup::LiveDisplay},
    {u"Page_display_out", MakeGuid("{4CFCEBFF-E2AE-4C98-8B7D-52DB1E3F65D8}"), MakeGuid("{A4338CFA-7056-456D-82C4-B91C8CD32EAB}"), u"Page_display_out", 445, PageForm::Control, 446, 276, 221, 441, u"View\\Display\\Output", 442, 443, 12, PageView::Parametrization, 21, PageGroup::LiveDisplay},
    {u"Page_display_scondary", MakeGuid("{A5060335-A493-4FA5-AADD-9CCB33BD4C3B}"), MakeGuid("{E94B7FA2-FA16-4CDE-BFF2-48F8EA68641D}"), u"Page_display_sc018", 465, PageForm::Control, 466, 311, 271, 461, u"View\\Display\\Secondary", 462, 463, 10, PageView::Parametrization, 23, PageGroup::LiveDisplay},
    {u"Page_Func1_Block_Mode", MakeGuid("{102E1B88-F45A-436E-B84C-518ABB108414}"), MakeGuid("{60F310A1-D151-44E5-8558-865EF635894F}"), u"Page_Func1_Bloc00A", 315, PageForm::Control, 316, 276, 51, 311, u"Device\\Device Mode\\Analog Input 1 Block Mode", 312, 313, 3, PageView::Parametrization, 8, PageGroup::Setting},
    {u"Page_Func2_Block_Mode", MakeGuid("{F61E464D-0B18-45A2-8EA8-166D2932539A}"), MakeGuid("{EEE1B654-6E39-428F-998B-88D085204B91}"), u"Page_Func2_Bloc00B", 325, PageForm::Control, 326, 276, 51, 321, u"Device\\Device Mode\\Analog Input 2 Block Mode", 322, 323, 3, PageView::Parametrization, 9, PageGroup::Setting},
    {u"Page_IV_AnalogInput1", MakeGuid("{DAF573DC-325E-4ADD-A405-B08D71001988}"), MakeGuid("{C0A472D2-7158-4C8D-91A9-C9A75B57BDFC}"), u"Page_IV_AnalogInput1", 176, PageForm::Plain, 180, 351, 186, 177, u"Analog Input 1", 178, 179, 25, PageView::IconView, 9, PageGroup::Information},
    {u"Page_IV_AnalogInput2", MakeGuid("{8B85B65C-DF1F-4292-A923-0F1172E18940}"), MakeGuid("{99C1BB8A-CD57-4C6D-B917-6496C62F1057}"), u"Page_IV_AnalogInput2", 182, PageForm::Plain, 186, 351, 186, 183, u"Analog Input 2", 184, 185, 25, PageView::IconView, 10, PageGroup::Information},
    {u"Page_IV_Certification", MakeGuid("{DEF1DD72-2848-4DB1-A611-572C1054C505}"), MakeGuid("{C2B55484-6D40-4F65-9DD3-508801CE9EF3}"), u"Page_IV_Certification", 476, PageForm::Plain, 480, 351, 186, 477, u"&Title", 478, 479, 0, PageView::None, -1, PageGroup::Information},
    {u"Page_IV_CustomRTD", MakeGuid("{8F71F8AE-5039-4F72-8BAD-D7421ADC0A90}"), MakeGuid("{DED22097-DB70-4E7B-9AF6-C0C73C06A7F1}"), u"Page_IV_CustomRTD", 158, PageForm::Plain, 162, 351, 186, 159, u"Custom RTD Polynomal", 160, 161, 40, PageView::IconView, 6, PageGroup::Information},
    {u"Page_IV_CustomTC", MakeGuid("{DC6A0B1E-F1BC-4563-81D3-2A17B361C50C}"), MakeGuid("{3C1DB719-0D39-4BA0-8237-A14AEA2F72BD}"), u"Page_IV_CustomTC", 164, PageForm::Plain, 168, 351, 186, 165, u"Custom TC Polynomal", 166, 167, 45, PageView::IconView, 7, PageGroup::Information},
    {u"Page_IV_Description", MakeGuid("{FD12388C-E6AF-47C8-8093-05A83E76C798}"), MakeGuid("{7C53236D-2829-4936-B794-C0201D056EA9}"), u"Page_IV_Description", 134, PageForm::Plain, 138, 351, 186, 135, u"Description", 136, 137, 3, PageView::IconView, 1, PageGroup::Information},
    {u"Page_IV_Device", MakeGuid("{E5CC5450-5C2B-4711-937D-F9B9F99EF308}"), MakeGuid("{B6CE3AF7-2AED-4B13-A29A-D8D5410EAB6D}"), u"Page_IV_Device", 128, PageForm::Plain, 132, 351, 186, 129, u"Device", 130, 131, 8, PageView::IconView, 0, PageGroup::Information},
    {u"Page_IV_General", MakeGuid("{301426BF-DA52-47FD-A953-A003816D1FFE}"), MakeGuid("{8C2082A1-0151-4A31-ADD0-4B3681DE0C58}"), u"Page_IV_General", 140, PageForm::Plain, 144, 351, 186, 141, u"General", 142, 143, 2, PageView::IconView, 2, PageGroup::Information},
    {u"Page_IV_Linearization", MakeGuid("{40BDD9C0-7241-4A3B-9860-6A715C1BACA8}"), MakeGuid("{77A12883-22BE-4106-81FF-35D00436E0C8}"), u"Page_IV_Linearization", 170, PageForm::Plain, 174, 351, 186, 171, u"Linearization Table", 172, 173, 104, PageView::IconView, 8, PageGroup::Information},
    {u"Page_IV_RJ", MakeGuid("{B001CAEA-DD95-4CBF-BC3A-E9034533E955}"), MakeGuid("{26F1D700-F0EA-4FB6-AA33-11D15415FC8B}"), u"Page_IV_RJ", 269, PageForm::Plain, 276, 351, 186, 270, u"Refrence Junction", 274, 275, 5, PageView::IconView, 5, PageGroup::Information},
    {u"Page_IV_Sensor1", MakeGuid("{55E6DF6C-52FD-4ED5-A27E-A7E10BAEBB4C}"), MakeGuid("{7A08265D-C2BE-4662-B956-02055EBEBCF9}"), u"Page_IV_Sensor1", 146, PageForm::Plain, 150, 351, 186, 147, u"Sensor1", 148, 149, 25, PageView::IconView, 3, PageGroup::Information},
    {u"Page_IV_Sensor2", MakeGuid("{8EE24EB1-09DF-45D5-8199-69C7085F0C68}"), MakeGuid("{14D2E201-B442-4CC4-AE90-AA553136CE93}"), u"Page_IV_Sensor2", 152, PageForm::Plain, 156, 351, 186, 153, u"Sensor2", 154, 155, 25, PageView::IconView, 4, PageGroup::Information},
    {u"Page_Phys_Block_Mode", MakeGuid("{1CFD1D0A-7A95-4587-BA2F-8700D4752A18}"), MakeGuid("{7F569EB7-0F61-4185-99BB-0827BBCF7211}"), u"Page_Phys_Block007", 285, PageForm::Control, 286, 276, 51, 281, u"Device\\Device Mode\\Physical Block Mode", 282, 283, 3, PageView::Parametrization, 5, PageGroup::Setting},
    {u"Page_process_yt", MakeGuid("{2BAF8ECA-3BBF-451C-AC55-07515D9D8496}"), MakeGuid("{27DB4689-943B-4149-A146-EE943B2F6409}"), u"Page_process_yt", 485, PageForm::Control, 486, 121, 106, 481, u"View\\yt Diagram", 482, 483, 4, PageView::Parametrization, 24, PageGroup::Trend},
    {u"Page_process_yt2", MakeGuid("{2F354D36-916F-4CCF-B070-AAC9BFBA9074}"), MakeGuid("{731650B8-3D35-428F-ACAB-4854336B23A4}"), u"Page_process_yt2", 122, PageForm::Plain, 126, 231, 201, 123, u"View\\yt Diagram\\Output Value AI 2", 124, 125, 2, PageView::None, -1, PageGroup::Trend},
    {u"Page_reset", MakeGuid("{C153F542-5F5D-4C10-A36E-5BEE64F8B1B5}"), MakeGuid("{F590E520-4FDD-4D49-8839-C90EA884DB98}"), u"Page_reset", 104, PageForm::Plain, 108, 291, 226, 105, u"Device\\Master Reset\\Reset", 106, 107, 3, PageView::Parametrization, 4, PageGroup::Reset},
    {u"Page_Sensor_Cal1_High", MakeGuid("{6C772635-45B8-4D83-A86A-83C75127AB8F}"), MakeGuid("{88D5C9DE-1FE7-4C5B-9912-FB44E2752B4B}"), u"Page_Sensor_Cal00F", 385, PageForm::Control, 386, 276, 51, 381, u"Device\\Sensor 1 Calibration\\High", 382, 383, 2, PageView::Parametrization, 13, PageGroup::SensorCalibration},
    {u"Page_Sensor_Cal1_Low", MakeGuid("{DFB7777F-911B-44FB-8015-672577307C78}"), MakeGuid("{8FC36939-2F77-4F72-A11B-FCE3FD6C36D1}"), u"Page_Sensor_Cal00E", 375, PageForm::Control, 376, 276, 51, 371, u"Device\\Sensor 1 Calibration\\Low", 372, 373, 2, PageView::Parametrization, 12, PageGroup::SensorCalibration},
    {u"Page_Sensor_Cal1_Method", MakeGuid("{0EB99865-977B-485F-86B3-D75792620FC3}"), MakeGuid("{73F15ED0-B4DD-4F38-A815-359E39D9FADF}"), u"Page_Sensor_Cal010", 395, PageForm::Control, 396, 276, 31, 391, u"Device\\Sensor 1 Calibration\\Method", 392, 393, 1, PageView::Parametrization, 14, PageGroup::SensorCalibration},
    {u"Page_Sensor_Cal1_Other", MakeGuid("{6B5C5601-77CF-4E7C-94D5-29FBE0C8F9AE}"), MakeGuid("{03902253-29F7-4676-A347-C6A2851D274B}"), u"Page_Sensor_Cal011", 405, PageForm::Control, 406, 276, 171, 401, u"Device\\Sensor 1 Calibration\\Other", 402, 403, 8, PageView::Parametrization, 15, PageGroup::SensorCalibration},
    {u"Page_Sensor_Cal2_High", MakeGuid("{E5546CB7-3B63-48BA-BEDD-14CDBDE5081A}"), MakeGuid("{CD436AAD-6115-454E-9A6E-750A8C4A835F}"), u"Page_Sensor_Cal2_High", 497, PageForm::Plain, 507, 276, 51, 498, u"Device\\Sensor 2 Calibration\\High", 499, 500, 2, PageView::Parametrization, 17, PageGroup::SensorCalibration},
    {u"Page_Sensor_Cal2_Low", MakeGuid("{3FC0F5A9-E944-4F45-AAD5-6A627C871869}"), MakeGuid("{D5BF6A1F-70E1-4D7F-B06C-748025BAA5DF}"), u"Page_Sensor_Cal2_Low", 488, PageForm::Plain, 495, 276, 51, 489, u"Device\\Sensor 2 Calibration\\Low", 490, 494, 2, PageView::Parametrization, 16, PageGroup::SensorCalibration},
    {u"Page_Sensor_Cal2_Method", MakeGuid("{64AB9715-6EC3-4D47-A478-4562C8A2C93E}"), MakeGuid("{70B4F50E-AE09-4A07-B43D-8750F7B072EC}"), u"Page_Sensor_Cal2_Method", 509, PageForm::Plain, 519, 276, 31, 510, u"Device\\Sensor 2 Calibration\\Method", 517, 518, 1, PageView::Parametrization, 18, PageGroup::SensorCalibration},
    {u"Page_Sensor_Cal2_Other", MakeGuid("{AEF6DD7B-89EA-48E1-B5A9-1D39123D479B}"), MakeGuid("{3D39CA3A-AAF1-4487-8F13-C549C414E8EF}"), u"Page_Sensor_Cal2_Other", 527, PageForm::Plain, 537, 276, 171, 528, u"Device\\Sensor 2 Calibration\\Other", 529, 530, 8, PageView::Parametrization, 19, PageGroup::SensorCalibration},
    {u"Page_simulation_input_1", MakeGuid("{5C91C0E0-BF98-4064-B76F-084187B87A9B}"), MakeGuid("{FE444A69-9E19-4A47-93D0-FB63232A2918}"), u"Page_simulation002", 225, PageForm::Control, 226, 306, 91, 221, u"Device\\Simulation\\Simulation AI1 (Measured Value)", 222, 223, 3, PageView::Parametrization, 0, PageGroup::SimulationInput},
    {u"Page_simulation_input_2", MakeGuid("{0A4CDABC-97A3-4938-B1F0-531CD9D93A06}"), MakeGuid("{A37EB62D-6588-40FC-A6EA-7A68248D1883}"), u"Page_simulation004", 245, PageForm::Control, 246, 306, 91, 241, u"Device\\Simulation\\Simulation AI2 (Measured Value)", 242, 243, 3, PageView::Parametrization, 2, PageGroup::SimulationInput},
    {u"Page_simulation_output_1", MakeGuid("{0C712EFE-1B7A-4247-97AA-DA58E9A8ABC2}"), MakeGuid("{D4EF6FBF-FBA8-4E47-A970-215F9A2B52D3}"), u"Page_simulation003", 235, PageForm::Control, 236, 306, 111, 231, u"Device\\Simulation\\Simulation AI1 (Output)", 232, 233, 6, PageView::Parametrization, 1, PageGroup::SimulationOutput},
    {u"Page_simulation_output_2", MakeGuid("{00494DC1-0CE9-46DD-8295-50518CA8983A}"), MakeGuid("{8BEC0D70-3455-4373-9148-B72706E47057}"), u"Page_simulation005", 255, PageForm::Control, 256, 306, 111, 251, u"Device\\Simulation\\Simulation AI2 (Output)", 252, 253, 6, PageView::Parametrization, 3, PageGroup::SimulationOutput},
    {u"Page_trans1_Block_Mode", MakeGuid("{92F565AB-F7B1-453A-91B4-941775B88055}"), MakeGuid("{691EDEC9-C87D-4514-BAFB-775A3FDC5EFC}"), u"Page_trans1_Blo008", 295, PageForm::Control, 296, 276, 51, 291, u"Device\\Device Mode\\Transducer Block Mode", 292, 293, 3, PageView::Parametrization, 6, PageGroup::Setting},
    {u"Page_trans2_Block_Mode", MakeGuid("{7EE78F3E-9740-4B09-BBFB-6EB075FEC32F}"), MakeGuid("{CF96B260-0969-4B0D-9E1F-6214D41C0166}"), u"Page_trans2_Blo009", 305, PageForm::Control, 306, 276, 51, 301, u"Device\\Device Mode\\Custom Linerization Block Mode", 302, 303, 3, PageView::Parametrization, 7, PageGroup::Setting},
    {u"Page_write_locking", MakeGuid("{1C4A5922-0714-4CAE-8763-B447D91FD0F8}"), MakeGuid("{10014D3F-CAF5-4148-8F5D-9BC1E0B7C780}"), u"Page_write_locking", 110, PageForm::Plain, 114, 276, 31, 111, u"Device\\Write Locking", 112, 113, 1, PageView::Parametrization, 20, PageGroup::Setting},
};

constexpr std::u16string_view kProgIdPrefix = u"NORVEL_K7140.";
constexpr std::u16string_view kClassPrefix = u"Page_";

// The class name without its "Page_".
std::u16string_view ShortName(const PageCatalogueRow& row)
{
    std::u16string_view name(row.className);
    if (name.starts_with(kClassPrefix))
        name.remove_prefix(kClassPrefix.size());
    return name;
}

std::u16string UpperCase(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
}

}  // namespace

std::span<const PageCatalogueRow> PageCatalogue()
{
    return kPageCatalogue;
}

const PageCatalogueRow* FindPageByName(std::u16string_view className)
{
    for (const PageCatalogueRow& row : kPageCatalogue)
        if (className == row.className)
            return &row;
    return nullptr;
}

const PageCatalogueRow* FindPageByClassId(REFCLSID clsid)
{
    for (const PageCatalogueRow& row : kPageCatalogue)
        if (row.clsid == clsid)
            return &row;
    return nullptr;
}

std::vector<const PageCatalogueRow*> ViewPages(PageView view)
{
    std::vector<const PageCatalogueRow*> pages;
    if (view == PageView::None)
        return pages;
    for (const PageCatalogueRow& row : kPageCatalogue)
        if (row.view == view)
            pages.push_back(&row);
    std::sort(pages.begin(), pages.end(),
              [](const PageCatalogueRow* a, const PageCatalogueRow* b) { return a->viewIndex < b->viewIndex; });
    return pages;
}

std::u16string PageProgId(const PageCatalogueRow& row)
{
    return PageVersionIndependentProgId(row) + u".1";
}

std::u16string PageVersionIndependentProgId(const PageCatalogueRow& row)
{
    return std::u16string(kProgIdPrefix) + row.progIdShort;
}

std::u16string PageInterfaceName(const PageCatalogueRow& row)
{
    return u"IPage_" + std::u16string(ShortName(row));
}

std::u16string PageRegisteredClassName(const PageCatalogueRow& row)
{
    return std::u16string(row.className) + (row.form == PageForm::Control ? u" Ctrl" : u" Class");
}

std::u16string PageHelpFileText(const PageCatalogueRow& row)
{
    if (row.form == PageForm::Plain)
        return u"Help File Name";
    return u"PAGE_" + UpperCase(ShortName(row)) + u" Help";
}

std::u16string PageDocStringText(const PageCatalogueRow& row)
{
    if (row.form == PageForm::Plain)
        return u"Your Help String";
    return u"PAGE_" + UpperCase(ShortName(row)) + u" DocString";
}

bool PageHasOwnBehaviour(const PageCatalogueRow& row)
{
    switch (row.group) {
    case PageGroup::LiveDisplay:
    case PageGroup::Trend:
    case PageGroup::Reset:
    case PageGroup::SimulationOutput:
        return true;
    default:
        return false;
    }
}

}  // namespace k7140
