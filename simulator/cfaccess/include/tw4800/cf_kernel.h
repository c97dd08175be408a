// Kernel and system operations the image reader and the flash model call. The firmware's
// kernel defines them; tw4800_cfaccess_host gives stand-ins for the translator and the tests.
#pragma once

void OS_Delay(int ms);
void OS_EnterRegion();
void OS_LeaveRegion();
unsigned short GetOemId();
