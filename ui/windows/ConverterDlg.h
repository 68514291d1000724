// The converter window on Windows: the dialog made from template IDD_CONVERTER_DIALOG, showing a
// CConverterForm, which holds the values and decides what every command does.
#pragma once

#include "ConverterForm.h"
#include "ConverterView.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <optional>
#include <string>

class CConverterDlg : private CConverterView
{
public:
    /// The settings are loaded from settingsStore now and saved to it once the window closes;
    /// strAppName captions every message box.
    CConverterDlg(CFormSettingsStore& settingsStore, std::wstring strAppName);
    ~CConverterDlg() override;

    CConverterForm& Form() { return m_form; }

    /// Makes the window from the template in hInstance's resources, fills it and centres it on
    /// the work area; false when it could not be made (a preset the box refused included).
    bool Create(HINSTANCE hInstance);
    /// Runs the window until it closes, with the dialog manager's keys and F1 for help.
    void RunMessageLoop();
    /// The window, while it exists.
    HWND Window() const { return m_hWnd; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT nMessage, WPARAM wParam);
    bool OnInitDialog();
    void OnCommand(int nId);
    void OnDropFiles(HDROP hDrop);
    void CentreOnWorkArea();
    HWND FieldControl(FormField eField) const;

    // What the form asks of the window.
    std::string FieldText(FormField eField) override;
    std::u16string NumberFieldText(FormField eField) override;
    void SetFieldText(FormField eField, const std::string& strText) override;
    void FocusField(FormField eField) override;
    void ShowMessage(const std::string& strText, MessageIcon eIcon, bool bOverWindow) override;
    bool AskYesNo(const std::string& strText) override;
    std::optional<ChosenFile> ChooseFile(FileChoice eChoice, const std::string& strInitialName,
                                         const std::vector<FileType>& types,
                                         std::size_t nInitialType) override;
    void DismissModalWindows() override;
    void EndDialog() override;

    std::wstring m_strAppName;
    HINSTANCE m_hInstance = nullptr;
    HWND m_hWnd = nullptr;
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    bool m_bEnded = false;
    CConverterForm m_form;
};
