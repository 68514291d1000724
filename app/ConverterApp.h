#pragma once

#include "Application.h"

/// The application: runs the converter window once and ends.
class CConverterApp : public CApplicationBase
{
public:
    CConverterApp() = default;

    bool InitInstance() override;
};

extern CConverterApp theApp;
