#include "ConverterApp.h"

#include "ConverterDlg.h"
#include "SourceArgument.h"
#include "UserInteraction.h"

CConverterApp theApp;

bool CConverterApp::InitInstance()
{
    CQtUserInteraction userInteraction(FileChooserLook::Native);
    CConverterDlg dlg(userInteraction);
    // Shown in the field and kept at close like a typed path.
    if (m_strSourceArgument)
        dlg.m_strSource = *m_strSourceArgument;
    m_pMainWnd = &dlg;
    dlg.DoModal(); // every way of ending leads to the same shut-down
    m_pMainWnd = nullptr;
    return false;
}

int main(int argc, char** argv)
{
    // Of the command line only a file to open is used ("Open with"); the toolkit gets none of it.
    if (argc > 1)
        theApp.m_strSourceArgument = SourceFromArguments({argv + 1, argv + argc});
    return RunApplication(theApp, argv[0]);
}
