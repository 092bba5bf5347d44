// Profile import from a file (a .mobileconfig, signed ones included) into the model,
// for the edition whose payload it holds; the model is then written in both forms.
#include "FuzzSupport.h"
#include "profile/CProfileGenerator.h"
#include "settings/EditorXmlData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const QString qsFile = FuzzWorkDir() + QStringLiteral("/profile.mobileconfig");
    WriteInputFile(qsFile, InputBytes(pData, nSize));

    for (const bool bIsEditor : {true, false}) {
        StartImport();
        if (CProfileGenerator::ImportProfile(qsFile, &g_editorXmlData, bIsEditor)) {
            WriteAndReadBothForms(bIsEditor);
            return 0;
        }
        CheckModelUnchanged();
    }
    return 0;
}
