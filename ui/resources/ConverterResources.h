#pragma once

#include "DialogTemplate.h"

#include <QIcon>

/// The converter window's template with its frame-rate presets (dialog 102).
const DialogTemplate& ConverterDialogTemplate();

/// An icon group of the program's own resources; a null icon when there is none with that id.
QIcon LoadIcon(int nIDResource);
