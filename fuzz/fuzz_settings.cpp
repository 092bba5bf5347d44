// The settings-file reader: a ProfStore.xml read into the model, which is then written
// as ProfStore.xml and as a profile; a refused file leaves the model as it was.
#include "FuzzSupport.h"
#include "settings/CSettingsFile.h"
#include "settings/EditorXmlData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const QString qsFile = FuzzWorkDir() + QStringLiteral("/ProfStore.xml");
    WriteInputFile(qsFile, InputBytes(pData, nSize));

    StartImport();
    if (!CSettingsFile::Read(qsFile, &g_editorXmlData)) {
        CheckModelUnchanged();
        return 0;
    }
    // The file is read in either edition; the editor's form of it has the most attributes.
    WriteAndReadBothForms(true);
    return 0;
}
