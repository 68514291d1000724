#pragma once

#include <QIcon>
#include <QString>

/// The converter window's caption: the program, its version and the maker's contact note.
QString ConverterCaption();

/// The program's icon, IDR_MAINFRAME.
QIcon ConverterIcon();
