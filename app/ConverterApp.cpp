#include "ConverterApp.h"

#include "ConverterDlg.h"
#include "UserInteraction.h"

CConverterApp theApp;

bool CConverterApp::InitInstance()
{
    CQtUserInteraction userInteraction;
    CConverterDlg dlg(userInteraction);
    m_pMainWnd = &dlg;
    dlg.DoModal(); // every way of ending leads to the same shut-down
    m_pMainWnd = nullptr;
    return false;
}

int main(int /*argc*/, char** argv)
{
    // The command line is not used: the toolkit gets none of it either.
    return RunApplication(theApp, argv[0]);
}
