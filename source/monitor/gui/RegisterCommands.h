#pragma once
// The application's commands that open the register windows and the
// free-form display; InstallRegisterCommands hands them to the application.
class korvaneApp;

void InstallRegisterCommands();

void CmLocalRegs(korvaneApp& app);
void CmNetworkRegs(korvaneApp& app);
void CmTimerRegs(korvaneApp& app);
void CmFreeFormatRegs(korvaneApp& app);
