#include "resources/class_table.h"

namespace k7140 {

namespace {

// Rows 1 and 2 are the module's fixed classes; rows 3 to 55 its views and pages, the pages
// in reverse alphabetical order of their names. Their class and interface ids never change.
constexpr ClassTableRow kClassTable[] = {
    {u"Quortex_6620_Revision_2", MakeGuid("{9350914D-42F2-4F05-97F1-9BA86A57B4EE}"), u"IQuortex_6620_Revision_2", MakeGuid("{2A790137-662F-4DA4-A38E-D267D61AD85B}"), 101, u"NORVEL_K7140.NORVEL_K7140_Rev001.1", RegistryForm::A, 0},
    {u"DtmThread", MakeGuid("{48853E41-25AE-4233-AA29-8B2AC198DEF9}"), u"IDtmThread", MakeGuid("{82F15565-D479-4D73-8040-177CD6BBA1F2}"), 568, u"NORVEL_K7140.DtmThread.1", RegistryForm::E, 0},
    {u"TableView", MakeGuid("{52ABDB81-E541-407F-B102-467BD6A7209D}"), u"ITableView", MakeGuid("{EE92625C-00E0-4E13-808C-0CE386917D1A}"), 202, u"NORVEL_K7140.TableView.1", RegistryForm::D, 201},
    {u"Parametrization", MakeGuid("{1D1721B4-204A-4A86-B106-B4D1A78A8FF4}"), u"IParametrization", MakeGuid("{642CE485-1F64-46A3-84F0-9258031CC930}"), 116, u"NORVEL_K7140.Parametrization.1", RegistryForm::C, 115},
    {u"Page_write_locking", MakeGuid("{1C4A5922-0714-4CAE-8763-B447D91FD0F8}"), u"IPage_write_locking", MakeGuid("{10014D3F-CAF5-4148-8F5D-9BC1E0B7C780}"), 110, u"NORVEL_K7140.Page_write_locking.1", RegistryForm::B, 0},
    {u"Page_trans2_Block_Mode", MakeGuid("{7EE78F3E-9740-4B09-BBFB-6EB075FEC32F}"), u"IPage_trans2_Block_Mode", MakeGuid("{CF96B260-0969-4B0D-9E1F-6214D41C0166}"), 305, u"NORVEL_K7140.Page_trans2_Blo009.1", RegistryForm::D, 304},
    {u"Page_trans1_Block_Mode", MakeGuid("{92F565AB-F7B1-453A-91B4-941775B88055}"), u"IPage_trans1_Block_Mode", MakeGuid("{691EDEC9-C87D-4514-BAFB-775A3FDC5EFC}"), 295, u"NORVEL_K7140.Page_trans1_Blo008.1", RegistryForm::D, 294},
    {u"Page_simulation_output_2", MakeGuid("{00494DC1-0CE9-46DD-8295-50518CA8983A}"), u"IPage_simulation_output_2", MakeGuid("{8BEC0D70-3455-4373-9148-B72706E47057}"), 255, u"NORVEL_K7140.Page_simulation005.1", RegistryForm::D, 254},
    {u"Page_simulation_output_1", MakeGuid("{0C712EFE-1B7A-4247-97AA-DA58E9A8ABC2}"), u"IPage_simulation_output_1", MakeGuid("{D4EF6FBF-FBA8-4E47-A970-215F9A2B52D3}"), 235, u"NORVEL_K7140.Page_simulation003.1", RegistryForm::D, 234},
    {u"Page_simulation_input_2", MakeGuid("{0A4CDABC-97A3-4938-B1F0-531CD9D93A06}"), u"IPage_simulation_input_2", MakeGuid("{A37EB62D-6588-40FC-A6EA-7A68248D1883}"), 245, u"NORVEL_K7140.Page_simulation004.1", RegistryForm::D, 244},
    {u"Page_simulation_input_1", MakeGuid("{5C91C0E0-BF98-4064-B76F-084187B87A9B}"), u"IPage_simulation_input_1", MakeGuid("{FE444A69-9E19-4A47-93D0-FB63232A2918}"), 225, u"NORVEL_K7140.Page_simulation002.1", RegistryForm::D, 224},
    {u"Page_Sensor_Cal2_Other", MakeGuid("{AEF6DD7B-89EA-48E1-B5A9-1D39123D479B}"), u"IPage_Sensor_Cal2_Other", MakeGuid("{3D39CA3A-AAF1-4487-8F13-C549C414E8EF}"), 527, u"NORVEL_K7140.Page_Sensor_Cal2_Other.1", RegistryForm::B, 0},
    {u"Page_Sensor_Cal2_Method", MakeGuid("{64AB9715-6EC3-4D47-A478-4562C8A2C93E}"), u"IPage_Sensor_Cal2_Method", MakeGuid("{70B4F50E-AE09-4A07-B43D-8750F7B072EC}"), 509, u"NORVEL_K7140.Page_Sensor_Cal2_Method.1", RegistryForm::B, 0},
    {u"Page_Sensor_Cal2_Low", MakeGuid("{3FC0F5A9-E944-4F45-AAD5-6A627C871869}"), u"IPage_Sensor_Cal2_Low", MakeGuid("{D5BF6A1F-70E1-4D7F-B06C-748025BAA5DF}"), 488, u"NORVEL_K7140.Page_Sensor_Cal2_Low.1", RegistryForm::B, 0},
    {u"Page_Sensor_Cal2_High", MakeGuid("{E5546CB7-3B63-48BA-BEDD-14CDBDE5081A}"), u"IPage_Sensor_Cal2_High", MakeGuid("{CD436AAD-6115-454E-9A6E-750A8C4A835F}"), 497, u"NORVEL_K7140.Page_Sensor_Cal2_High.1", RegistryForm::B, 0},
    {u"Page_Sensor_Cal1_Other", MakeGuid("{6B5C5601-77CF-4E7C-94D5-29FBE0C8F9AE}"), u"IPage_Sensor_Cal1_Other", MakeGuid("{03902253-29F7-4676-A347-C6A2851D274B}"), 405, u"NORVEL_K7140.Page_Sensor_Cal011.1", RegistryForm::D, 404},
    {u"Page_Sensor_Cal1_Method", MakeGuid("{0EB99865-977B-485F-86B3-D75792620FC3}"), u"IPage_Sensor_Cal1_Method", MakeGuid("{73F15ED0-B4DD-4F38-A815-359E39D9FADF}"), 395, u"NORVEL_K7140.Page_Sensor_Cal010.1", RegistryForm::D, 394},
    {u"Page_Sensor_Cal1_Low", MakeGuid("{DFB7777F-911B-44FB-8015-672577307C78}"), u"IPage_Sensor_Cal1_Low", MakeGuid("{8FC36939-2F77-4F72-A11B-FCE3FD6C36D1}"), 375, u"NORVEL_K7140.Page_Sensor_Cal00E.1", RegistryForm::D, 374},
    {u"Page_Sensor_Cal1_High", MakeGuid("{6C772635-45B8-4D83-A86A-83C75127AB8F}"), u"IPage_Sensor_Cal1_High", MakeGuid("{88D5C9DE-1FE7-4C5B-9912-FB44E2752B4B}"), 385, u"NORVEL_K7140.Page_Sensor_Cal00F.1", RegistryForm::D, 384},
    {u"Page_reset", MakeGuid("{C153F542-5F5D-4C10-A36E-5BEE64F8B1B5}"), u"IPage_reset", MakeGuid("{F590E520-4FDD-4D49-8839-C90EA884DB98}"), 104, u"NORVEL_K7140.Page_reset.1", RegistryForm::B, 0},
    {u"Page_process_yt2", MakeGuid("{2F354D36-916F-4CCF-B070-AAC9BFBA9074}"), u"IPage_process_yt2", MakeGuid("{731650B8-3D35-428F-ACAB-4854336B23A4}"), 122, u"NORVEL_K7140.Page_process_yt2.1", RegistryForm::B, 0},
    {u"Page_process_yt", MakeGuid("{2BAF8ECA-3BBF-451C-AC55-07515D9D8496}"), u"IPage_process_yt", MakeGuid("{27DB4689-943B-4149-A146-EE943B2F6409}"), 485, u"NORVEL_K7140.Page_process_yt.1", RegistryForm::D, 484},
    {u"Page_Phys_Block_Mode", MakeGuid("{1CFD1D0A-7A95-4587-BA2F-8700D4752A18}"), u"IPage_Phys_Block_Mode", MakeGuid("{7F569EB7-0F61-4185-99BB-0827BBCF7211}"), 285, u"NORVEL_K7140.Page_Phys_Block007.1", RegistryForm::D, 284},
    {u"Page_IV_Sensor2", MakeGuid("{8EE24EB1-09DF-45D5-8199-69C7085F0C68}"), u"IPage_IV_Sensor2", MakeGuid("{14D2E201-B442-4CC4-AE90-AA553136CE93}"), 152, u"NORVEL_K7140.Page_IV_Sensor2.1", RegistryForm::B, 0},
    {u"Page_IV_Sensor1", MakeGuid("{55E6DF6C-52FD-4ED5-A27E-A7E10BAEBB4C}"), u"IPage_IV_Sensor1", MakeGuid("{7A08265D-C2BE-4662-B956-02055EBEBCF9}"), 146, u"NORVEL_K7140.Page_IV_Sensor1.1", RegistryForm::B, 0},
    {u"Page_IV_RJ", MakeGuid("{B001CAEA-DD95-4CBF-BC3A-E9034533E955}"), u"IPage_IV_RJ", MakeGuid("{26F1D700-F0EA-4FB6-AA33-11D15415FC8B}"), 269, u"NORVEL_K7140.Page_IV_RJ.1", RegistryForm::B, 0},
    {u"Page_IV_Linearization", MakeGuid("{40BDD9C0-7241-4A3B-9860-6A715C1BACA8}"), u"IPage_IV_Linearization", MakeGuid("{77A12883-22BE-4106-81FF-35D00436E0C8}"), 170, u"NORVEL_K7140.Page_IV_Linearization.1", RegistryForm::B, 0},
    {u"Page_IV_General", MakeGuid("{301426BF-DA52-47FD-A953-A003816D1FFE}"), u"IPage_IV_General", MakeGuid("{8C2082A1-0151-4A31-ADD0-4B3681DE0C58}"), 140, u"NORVEL_K7140.Page_IV_General.1", RegistryForm::B, 0},
    {u"Page_IV_Device", MakeGuid("{E5CC5450-5C2B-4711-937D-F9B9F99EF308}"), u"IPage_IV_Device", MakeGuid("{B6CE3AF7-2AED-4B13-A29A-D8D5410EAB6D}"), 128, u"NORVEL_K7140.Page_IV_Device.1", RegistryForm::B, 0},
    {u"Page_IV_Description", MakeGuid("{FD12388C-E6AF-47C8-8093-05A83E76C798}"), u"IPage_IV_Description", MakeGuid("{7C53236D-2829-4936-B794-C0201D056EA9}"), 134, u"NORVEL_K7140.Page_IV_Description.1", RegistryForm::B, 0},
    {u"Page_IV_CustomTC", MakeGuid("{DC6A0B1E-F1BC-4563-81D3-2A17B361C50C}"), u"IPage_IV_CustomTC", MakeGuid("{3C1DB719-0D39-4BA0-8237-A14AEA2F72BD}"), 164, u"NORVEL_K7140.Page_IV_CustomTC.1", RegistryForm::B, 0},
    {u"Page_IV_CustomRTD", MakeGuid("{8F71F8AE-5039-4F72-8BAD-D7421ADC0A90}"), u"IPage_IV_CustomRTD", MakeGuid("{DED22097-DB70-4E7B-9AF6-C0C73C06A7F1}"), 158, u"NORVEL_K7140.Page_IV_CustomRTD.1", RegistryForm::B, 0},
    {u"Page_IV_Certification", MakeGuid("{DEF1DD72-2848-4DB1-A611-572C1054C505}"), u"IPage_IV_Certification", MakeGuid("{C2B55484-6D40-4F65-9DD3-508801CE9EF3}"), 476, u"NORVEL_K7140.Page_IV_Certification.1", RegistryForm::B, 0},
    {u"Page_IV_AnalogInput2", MakeGuid("{8B85B65C-DF1F-4292-A923-0F1172E18940}"), u"IPage_IV_AnalogInput2", MakeGuid("{99C1BB8A-CD57-4C6D-B917-6496C62F1057}"), 182, u"NORVEL_K7140.Page_IV_AnalogInput2.1", RegistryForm::B, 0},
    {u"Page_IV_AnalogInput1", MakeGuid("{DAF573DC-325E-4ADD-A405-B08D71001988}"), u"IPage_IV_AnalogInput1", MakeGuid("{C0A472D2-7158-4C8D-91A9-C9A75B57BDFC}"), 176, u"NORVEL_K7140.Page_IV_AnalogInput1.1", RegistryForm::B, 0},
    {u"Page_Func2_Block_Mode", MakeGuid("{F61E464D-0B18-45A2-8EA8-166D2932539A}"), u"IPage_Func2_Block_Mode", MakeGuid("{EEE1B654-6E39-428F-998B-88D085204B91}"), 325, u"NORVEL_K7140.Page_Func2_Bloc00B.1", RegistryForm::D, 324},
    {u"Page_Func1_Block_Mode", MakeGuid("{102E1B88-F45A-436E-B84C-518ABB108414}"), u"IPage_Func1_Block_Mode", MakeGuid("{60F310A1-D151-44E5-8558-865EF635894F}"), 315, u"NORVEL_K7140.Page_Func1_Bloc00A.1", RegistryForm::D, 314},
    {u"Page_display_scondary", MakeGuid("{A5060335-A493-4FA5-AADD-9CCB33BD4C3B}"), u"IPage_display_scondary", MakeGuid("{E94B7FA2-FA16-4CDE-BFF2-48F8EA68641D}"), 465, u"NORVEL_K7140.Page_display_sc018.1", RegistryForm::D, 464},
    {u"Page_display_out", MakeGuid("{4CFCEBFF-E2AE-4C98-8B7D-52DB1E3F65D8}"), u"IPage_display_out", MakeGuid("{A4338CFA-7056-456D-82C4-B91C8CD32EAB}"), 445, u"NORVEL_K7140.Page_display_out.1", RegistryForm::D, 444},
    {u"Page_display_measure", MakeGuid("{14BEF115-DA69-435C-9FC3-FED21D94DEF4}"), u"IPage_display_measure", MakeGuid("{A3B509EC-71BB-4F4F-9CB8-3EC8F537E547}"), 455, u"NORVEL_K7140.Page_display_me017.1", RegistryForm::D, 454},
    {u"Page_diagnosis_trans2_block", MakeGuid("{44F285FA-1E23-4702-B8EE-CD6B86CC5325}"), u"IPage_diagnosis_trans2_block", MakeGuid("{81258467-52BD-45F9-A5E8-CB56646D4DBD}"), 585, u"NORVEL_K7140.Page_diagnosis_01E.1", RegistryForm::D, 584},
    {u"Page_diagnosis_trans1_block", MakeGuid("{A9D86D77-081D-4307-BF26-95FD914C6ADD}"), u"IPage_diagnosis_trans1_block", MakeGuid("{3F6A026E-8A4E-4AEB-9EDF-650FF5134B8A}"), 575, u"NORVEL_K7140.Page_diagnosis_01D.1", RegistryForm::D, 574},
    {u"Page_diagnosis_phys_block", MakeGuid("{E5C48BD0-72E7-4466-B96C-990C9E72C9A7}"), u"IPage_diagnosis_phys_block", MakeGuid("{F9C22A11-42BB-4166-87D3-E9471F226ABE}"), 565, u"NORVEL_K7140.Page_diagnosis_01C.1", RegistryForm::D, 564},
    {u"Page_diagnosis_general", MakeGuid("{9754C119-C92D-4BC6-A4BA-E11FC10C3D0F}"), u"IPage_diagnosis_general", MakeGuid("{E2B27395-1974-48C7-A094-3ADE965CC89C}"), 555, u"NORVEL_K7140.Page_diagnosis_01B.1", RegistryForm::D, 554},
    {u"Page_diagnosis_func2_block", MakeGuid("{4ABACB02-E2DB-4752-8E57-BD0EECCD193B}"), u"IPage_diagnosis_func2_block", MakeGuid("{E51553DB-1712-46C7-BB65-A13EF27DFD16}"), 605, u"NORVEL_K7140.Page_diagnosis_020.1", RegistryForm::D, 604},
    {u"Page_diagnosis_func1_block", MakeGuid("{9168F04B-7B6D-4F12-A542-3186369A7227}"), u"IPage_diagnosis_func1_block", MakeGuid("{27272EC8-B2D7-4F18-AF1C-955EC9176C23}"), 595, u"NORVEL_K7140.Page_diagnosis_01F.1", RegistryForm::D, 594},
    {u"Page_channel_2", MakeGuid("{D1CA6C97-7DB6-4E2A-A67E-1577C565D436}"), u"IPage_channel_2", MakeGuid("{BE13395D-8152-44B5-9E4E-55E98F44481F}"), 355, u"NORVEL_K7140.Page_channel_2.1", RegistryForm::D, 354},
    {u"Page_channel_1", MakeGuid("{BE0571A6-E107-427D-A56C-6EC85F330990}"), u"IPage_channel_1", MakeGuid("{290D3F43-CB47-4A29-B7BC-2A7F7068DA16}"), 345, u"NORVEL_K7140.Page_channel_1.1", RegistryForm::D, 344},
    {u"Page_alarm_sum_2", MakeGuid("{95919AF5-669E-4D09-98C6-3C731B143EFF}"), u"IPage_alarm_sum_2", MakeGuid("{F4022E79-0F0F-4D46-BE52-B8DDD80D5BF6}"), 525, u"NORVEL_K7140.Page_alarm_sum_2.1", RegistryForm::D, 524},
    {u"Page_alarm_sum_1", MakeGuid("{66A0B14C-3E77-49B9-BBF5-25490B964AD5}"), u"IPage_alarm_sum_1", MakeGuid("{BBFBBC99-73DC-42E2-8C9E-48A1B6D52476}"), 505, u"NORVEL_K7140.Page_alarm_sum_1.1", RegistryForm::D, 504},
    {u"Page_alarm_state_2", MakeGuid("{2D70AA79-B00E-45FE-B669-184655D6DFCB}"), u"IPage_alarm_state_2", MakeGuid("{8AB5A100-D9F5-4F11-8C35-5F29970BCD67}"), 557, u"NORVEL_K7140.Page_alarm_state_2.1", RegistryForm::B, 0},
    {u"Page_alarm_state_1", MakeGuid("{B2DB16F3-14C1-4E25-BA83-386CC53AF954}"), u"IPage_alarm_state_1", MakeGuid("{2B266EF6-90C5-4731-972D-3032DFE39CF8}"), 545, u"NORVEL_K7140.Page_alarm_state_1.1", RegistryForm::B, 0},
    {u"Page_alarm_lim_2", MakeGuid("{66F0C07E-F571-49D4-9DA7-18A781CB71AB}"), u"IPage_alarm_lim_2", MakeGuid("{3D9642DA-13BB-4060-A630-FAEA93A0AD8F}"), 535, u"NORVEL_K7140.Page_alarm_lim_2.1", RegistryForm::D, 534},
    {u"Page_alarm_lim_1", MakeGuid("{A1A3F451-F3FE-458D-8C94-D30E332FC2C3}"), u"IPage_alarm_lim_1", MakeGuid("{26586D40-55A0-4DAB-90DD-18B435F9ACA5}"), 515, u"NORVEL_K7140.Page_alarm_lim_1.1", RegistryForm::D, 514},
    {u"IconView", MakeGuid("{72DF58C5-212B-4B19-BA59-2221C0D99729}"), u"IIconView", MakeGuid("{909FAFB3-6321-4738-9AFA-6264DDE070EA}"), 119, u"NORVEL_K7140.IconView.1", RegistryForm::C, 118},
};

}  // namespace

std::span<const ClassTableRow> ClassTable()
{
    return kClassTable;
}

const ClassTableRow* FindClassRow(REFCLSID clsid)
{
    for (const ClassTableRow& row : kClassTable)
        if (row.clsid == clsid)
            return &row;
    return nullptr;
}

std::u16string ClassDescription(const ClassTableRow& row)
{
    switch (row.form) {
    case RegistryForm::A:
        return u"NORVEL_K7140_Revision_1 DTM";
    case RegistryForm::D:
        return std::u16string(row.className) + u" Ctrl";
    case RegistryForm::B:
    case RegistryForm::C:
    case RegistryForm::E:
        break;
    }
    return std::u16string(row.className) + u" Class";
}

std::u16string VersionIndependentProgId(const ClassTableRow& row)
{
    std::u16string progId(row.progId);
    const std::size_t dot = progId.rfind(u'.');
    return dot == std::u16string::npos ? progId : progId.substr(0, dot);
}

}  // namespace k7140
