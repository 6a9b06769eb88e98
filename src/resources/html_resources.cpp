#include "resources/html_resources.h"

namespace k7140 {
namespace {

constexpr char kInformationTemplate[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<FDT xmlns=\"x-schema:DTMInformationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
    "xmlns:fdtappid=\"x-schema:FDTApplicationIdSchema.xml\">\r\n"
    "\t<DtmInfo>\r\n"
    "\t\t<FDTVersion major =\"1\" minor =\"2\"/>\r\n"
    "\t\t<fdt:VersionInformation name =\"%s\" readAccess =\"1\" writeAccess =\"0\" vendor =\"Norvel\" "
    "version =\"1.11\" date =\"2007-09-17\"/>\r\n"
    "\t\t<DtmDeviceTypes>\r\n"
    "%s\r\n"
    "\t\t</DtmDeviceTypes>\r\n"
    "\t</DtmInfo>\r\n"
    "</FDT>\r\n";

constexpr char kDeviceTypeTemplate[] =
    "\t\t\t<fdt:DtmDeviceType readAccess =\"1\" writeAccess =\"0\" deviceTypeId =\"28992\" "
    "deviceTypeInformation =\"%s\">\r\n"
    "\t\t\t\t<fdt:VersionInformation name =\"K71.40\" readAccess =\"1\" writeAccess =\"0\" vendor =\"Norvel\" "
    "version =\"1.11\" date =\"2007-09-17\"/>\r\n"
    "\t\t\t\t<fdt:SupportedLanguages>\r\n"
    "\t\t\t\t\t<fdt:LanguageId languageId =\"1033\"/>\r\n"
    "\t\t\t\t</fdt:SupportedLanguages>\r\n"
    "\t\t\t\t<fdt:BusCategories>\r\n"
    "\t\t\t\t\t<fdt:BusCategory busCategory =\"036D1499-387B-11D4-86E1-00E0987270B9\" "
    "busCategoryName =\"Profibus DP/V1\"/>\r\n"
    "\t\t\t\t</fdt:BusCategories>\r\n"
    "\t\t\t\t<fdt:DeviceIcon path =\"%s\"/>\r\n"
    "\t\t\t</fdt:DtmDeviceType>";

constexpr char kGsdText[] =
    ";------------------------------------------------------------\r\n"
    "; GSD file for K71.40\r\n"
    "; Company: Norvel\r\n"
    "; Version: 1.00\r\n"
    "; Date:    24 May 2006\r\n"
    ";------------------------------------------------------------\r\n"
    "#Profibus_DP\r\n"
    ";*** General ***\r\n"
    "GSD_Revision = 3\r\n"
    "Vendor_Name = \"Norvel\"\r\n"
    "Model_Name = \"K71.40\"\r\n"
    "Revision = \"1.0\"\r\n"
    "Ident_Number = 0x7140\r\n"
    "Protocol_Ident = 0\r\n"
    "Station_Type = 0\r\n"
    "FMS_supp = 0\r\n"
    "Hardware_Release = \"66209004\"\r\n"
    "Software_Release = \"V2.03 PA01\"\r\n"
    "9.6_supp = 0\r\n"
    "19.2_supp = 0\r\n"
    "31.25_supp = 1\r\n"
    "45.45_supp = 1\r\n"
    "93.75_supp = 1\r\n"
    "187.5_supp = 0\r\n"
    "500_supp = 0\r\n"
    "1.5M_supp = 0\r\n"
    "3M_supp = 0\r\n"
    "6M_supp = 0\r\n"
    "12M_supp = 0\r\n"
    "MaxTsdr_9.6 = 60\r\n"
    "MaxTsdr_19.2 = 60\r\n"
    "MaxTsdr_31.25 = 100\r\n"
    "MaxTsdr_45.45 = 250\r\n"
    "MaxTsdr_93.75 = 1000\r\n"
    "MaxTsdr_187.5 = 60\r\n"
    "MaxTsdr_500 = 100\r\n"
    "MaxTsdr_1.5M = 150\r\n"
    "MaxTsdr_3M = 250\r\n"
    "MaxTsdr_6M = 450\r\n"
    "MaxTsdr_12M = 800\r\n"
    "Redundancy = 0\r\n"
    "Repeater_Ctrl_Sig = 0\r\n"
    "24V_Pins = 0\r\n"
    ";*** Bitmaps ***\r\n"
    "Bitmap_Device = \"K71_40N\"\r\n"
    "Bitmap_Diag = \"K71_40D\"\r\n"
    "Bitmap_SF = \"K71_40S\"\r\n"
    ";*** Slave specification ***\r\n"
    "Freeze_Mode_supp = 0\r\n"
    "Sync_Mode_supp = 0\r\n"
    "Auto_Baud_supp = 0\r\n"
    "Set_Slave_Add_Supp = 1\r\n"
    "Min_Slave_Intervall = 250\r\n"
    "Modular_Station = 1\r\n"
    "Max_Module = 2\r\n"
    "Max_Input_Len = 10\r\n"
    "Max_Output_Len = 0\r\n"
    "Max_Data_Len = 10\r\n"
    "Fail_Safe = 0\r\n"
    "Max_Diag_Data_Len = 14\r\n"
    "Slave_Family = 12\r\n"
    ";*** User parameter data ***\r\n"
    "Max_User_Prm_Data_Len = 3\r\n"
    "Ext_User_Prm_Data_Const(0) = 0x00,0x00,0x00\r\n"
    ";*** Extended DP features ***\r\n"
    "DPV1_Slave = 1\r\n"
    "C2_Read_Write_supp = 1\r\n"
    "C2_Max_Data_Len = 128\r\n"
    "C2_Read_Write_required = 1\r\n"
    "C2_Max_Count_Channels = 3\r\n"
    "C2_Response_Timeout = 4000\r\n"
    "DPV1_Data_Types = 1\r\n"
    "Max_Initiate_PDU_Length = 52\r\n"
    ";*** Physical interfaces ***\r\n"
    "Physical_Interface = 0\r\n"
    "Transmission_Delay_45.45 = 0\r\n"
    "Reaction_Delay_45.45 = 0\r\n"
    "Transmission_Delay_93.75 = 0\r\n"
    "Reaction_Delay_93.75 = 0\r\n"
    "End_Physical_Interface\r\n"
    "Physical_Interface = 1\r\n"
    "Transmission_Delay_31.25 = 0\r\n"
    "Reaction_Delay_31.25 = 0\r\n"
    "End_Physical_Interface\r\n"
    ";*** Device-related diagnosis ***\r\n"
    "Unit_Diag_Bit(16) = \"Error appears\"\r\n"
    "Unit_Diag_Bit(17) = \"Error disappears\"\r\n"
    "Unit_Diag_Bit(24) = \"Hardware failure electronics\"\r\n"
    "Unit_Diag_Bit(25) = \"Hardware failure mechanics\"\r\n"
    "Unit_Diag_Bit(26) = \"Motor temperature too high\"\r\n"
    "Unit_Diag_Bit(27) = \"Electronic temperature too high\"\r\n"
    "Unit_Diag_Bit(28) = \"Memory error\"\r\n"
    "Unit_Diag_Bit(29) = \"Measurement failure\"\r\n"
    "Unit_Diag_Bit(30) = \"Device not initialized\"\r\n"
    "Unit_Diag_Bit(31) = \"Device initialization failed\"\r\n"
    "Unit_Diag_Bit(32) = \"Zero point error\"\r\n"
    "Unit_Diag_Bit(33) = \"Power supply failed\"\r\n"
    "Unit_Diag_Bit(34) = \"Configuration invalid\"\r\n"
    "Unit_Diag_Bit(35) = \"Restart\"\r\n"
    "Unit_Diag_Bit(36) = \"Coldstart\"\r\n"
    "Unit_Diag_Bit(37) = \"Maintenance required\"\r\n"
    "Unit_Diag_Bit(38) = \"Characteristics invalid\"\r\n"
    "Unit_Diag_Bit(39) = \"Ident_Number violation\"\r\n"
    "Unit_Diag_Bit(55) = \"Extension Available\"\r\n"
    ";*** Modules ***\r\n"
    "Module = \"Empty Module\" 0x00\r\n"
    "1\r\n"
    "EndModule\r\n"
    "Module = \"Analog Input (AI) short\" 0x94\r\n"
    "2\r\n"
    "EndModule\r\n"
    "Module = \"Analog Input (AI) long\" 0x42,0x84,0x08,0x05\r\n"
    "3\r\n"
    "EndModule\r\n"
    ";*** Slot definition ***\r\n"
    "SlotDefinition\r\n"
    "Slot(1) = \"Analog Input Block 1\" 2 1,2,3\r\n"
    "Slot(2) = \"Analog Input Block 2\" 2 1,2,3\r\n"
    "EndSlotDefinition\r\n";

struct HtmlResource {
    UINT id;
    std::string_view bytes;
};

constexpr HtmlResource kHtmlResources[] = {
    {kInformationTemplateId, kInformationTemplate},
    {kDeviceTypeTemplateId, kDeviceTypeTemplate},
    {kGsdTextId, kGsdText},
};

}  // namespace

std::string_view FindHtmlResource(UINT id)
{
    for (const HtmlResource& resource : kHtmlResources)
        if (resource.id == id)
            return resource.bytes;
    return {};
}

}  // namespace k7140
