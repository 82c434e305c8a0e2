#pragma once
// The hardware overview's page factory: the module pages by kind. Each page
// family registers its makers once, from RegisterModulePages(); a kind with
// no maker yet tells the user the slot has no info screen.
#include <QDialog>
#include <functional>

#include "monitor/ModulePage.h"
#include "monitor/ModuleSlotTable.h"

// Makes a page with `parent` (the overview) for one slot, polling with
// `poller`. A page on TModuleDialog has its timer started by the factory;
// another dialog starts its own.
using ModulePageMaker =
    std::function<QDialog*(QWidget* parent, const Korvane32::ModulePageArgs& args, Korvane32::LinkPoller& poller)>;

void RegisterModulePage(Korvane32::ModulePageKind kind, ModulePageMaker maker);
// Registers every page family's makers (called once by the monitor commands).
void RegisterModulePages();
// The page of `kind`, made and shown with its timer running; null when the
// kind has no maker.
QDialog* OpenModulePage(Korvane32::ModulePageKind kind, QWidget* parent, const Korvane32::ModulePageArgs& args,
                        Korvane32::LinkPoller& poller);
