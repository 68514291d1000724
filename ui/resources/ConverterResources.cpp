#include "ConverterResources.h"

#include "QuorvaneVersion.h"
#include "Resource.h"

#include <QFile>

#include <array>
#include <cstdint>

namespace
{

constexpr std::array<ControlTemplate, 14> kConverterControls = {{
    {ControlKind::Label, IDC_STATIC, "&SubRip file", 8, 6, 35, 8, StyleKind::Label},
    {ControlKind::Edit, IDC_SOURCE, "", 8, 16, 224, 12, StyleKind::Field},
    {ControlKind::Button, IDC_BROWSE, "...", 232, 16, 25, 12, StyleKind::Button},
    {ControlKind::Label, IDC_STATIC, "&Add this time to each subtitle (in 1/10th s)", 8, 38, 72, 16,
     StyleKind::Label},
    {ControlKind::Edit, IDC_OFFSET, "", 8, 56, 72, 13, StyleKind::Field},
    {ControlKind::UpDown, IDC_OFFSET_SPIN, "Spin1", 80, 56, 11, 14, StyleKind::UpDown},
    {ControlKind::Label, IDC_STATIC, "Make every hour &longer by (in 1/10th s)", 96, 38, 72, 16,
     StyleKind::Label},
    {ControlKind::Edit, IDC_STRETCH, "", 96, 56, 72, 13, StyleKind::Field},
    {ControlKind::UpDown, IDC_STRETCH_SPIN, "Spin1", 168, 56, 11, 14, StyleKind::UpDown},
    {ControlKind::Label, IDC_STATIC, "&Framerate", 184, 46, 72, 8, StyleKind::Label},
    {ControlKind::ComboBox, IDC_FRAMERATE, "", 184, 56, 72, 56, StyleKind::Combo},
    {ControlKind::Button, IDC_SAVE, "&Save", 208, 80, 48, 14, StyleKind::DefaultButton},
    {ControlKind::Button, 2, "E&xit", 208, 96, 48, 14, StyleKind::Button},
    {ControlKind::Label, IDC_STATIC,
     "This program converts subtitles from SubRip 0.7b+ format *.srt into MicroDVD format.", 8, 80,
     184, 32, StyleKind::Label},
}};

// Records of control id, message (add a string to a combo box), data length with the
// terminator, and the text; two zero bytes end the data.
constexpr std::array<std::uint8_t, 84> kConverterInitData = {
    0xEC, 0x03, 0x03, 0x04, 0x0E, 0x00, 0x00, 0x00, // "23.976 (NTSC)"
    '2',  '3',  '.',  '9',  '7',  '6',  ' ',  '(',  'N',  'T',  'S',
    'C',  ')',  0x00, 0xEC, 0x03, 0x03, 0x04, 0x03, 0x00, 0x00, 0x00, // "24"
    '2',  '4',  0x00, 0xEC, 0x03, 0x03, 0x04, 0x09, 0x00, 0x00, 0x00, // "25 (PAL)"
    '2',  '5',  ' ',  '(',  'P',  'A',  'L',  ')',  0x00, 0xEC, 0x03,
    0x03, 0x04, 0x0D, 0x00, 0x00, 0x00, // "29.97 (NTSC)"
    '2',  '9',  '.',  '9',  '7',  ' ',  '(',  'N',  'T',  'S',  'C',
    ')',  0x00, 0xEC, 0x03, 0x03, 0x04, 0x03, 0x00, 0x00, 0x00, // "30"
    '3',  '0',  0x00, 0x00, 0x00,
};

constexpr DialogTemplate kConverterDialog = {
    IDD_CONVERTER_DIALOG,
    "Quorvane " QUORVANE_VERSION_LABEL " (contact: see the README)",
    264,
    117,
    "MS Sans Serif",
    8,
    kConverterControls,
    kConverterInitData,
};

} // namespace

const DialogTemplate& ConverterDialogTemplate()
{
    return kConverterDialog;
}

static void InitConverterResources()
{
    // The resource file lives in a static library: register its data once, on first use.
    static const bool bRegistered = []
    {
        Q_INIT_RESOURCE(quorvane_ui);
        return true;
    }();
    (void)bRegistered;
}

QIcon LoadIcon(int nIDResource)
{
    InitConverterResources();
    const QString strPath = QStringLiteral(":/icons/%1.ico").arg(nIDResource);
    if (!QFile::exists(strPath))
        return {};
    return QIcon(strPath);
}
