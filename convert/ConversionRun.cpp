#include "ConversionRun.h"

void ConversionRun(ConversionSettings& settings, const PromptSavePath& promptSavePath,
                   const ShowMessage& showMessage)
{
    // Placeholder until the engine lands: asks nothing, converts nothing.
    (void)settings;
    (void)promptSavePath;
    (void)showMessage;
}
