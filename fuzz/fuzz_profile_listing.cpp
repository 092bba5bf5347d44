// Profile import from the listing of installed profiles, as the profiles tool prints
// it, into the model; the model is then written in both forms.
#include "FuzzSupport.h"
#include "profile/OrvexPDFConfigGenerator.h"
#include "settings/EditorXmlData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    // As the tool reads the tool's standard output.
    ProfileError error;
    const QList<QVariantMap> profiles =
        OrvexPDFConfigGenerator::parsePlistXML(QString::fromUtf8(InputBytes(pData, nSize)), &error);

    for (const bool bIsEditor : {true, false}) {
        StartImport();
        if (OrvexPDFConfigGenerator::ImportProfiles(&g_editorXmlData, profiles, bIsEditor)) {
            WriteAndReadBothForms(bIsEditor);
            return 0;
        }
        CheckModelUnchanged();
    }
    return 0;
}
