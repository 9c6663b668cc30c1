#pragma once
// Our own Print Setup and Print dialogs (the real side of the Dialogs service).

#include "platform/printing.h"

#include <optional>

class QWidget;

std::optional<PrinterChoice> runPrintSetupDialog(const PrintSetupRequest &req, QWidget *parent);
std::optional<PrintAnswer> runPrintDialog(const PrintRequest &req, QWidget *parent);
