/*
 * Does nothing with its arguments, so no form opens.
 */
#include "system_info_opener.h"

void ShowSystemInfoForm(wxWindow* /*parent*/, DeviceDetectionHandle* /*detection*/,
                        const std::vector<DeviceInfo*>& /*devices*/)
{
}
