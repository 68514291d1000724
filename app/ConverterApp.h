#pragma once

#include "Application.h"

#include <optional>
#include <string>

/// The application: runs the converter window once and ends.
class CConverterApp : public CApplicationBase
{
public:
    CConverterApp() = default;

    bool InitInstance() override;

    /// A source file named on the command line: the window starts with it instead of the
    /// stored one.
    std::optional<std::string> m_strSourceArgument;
};

extern CConverterApp theApp;
