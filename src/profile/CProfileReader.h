#pragma once

#include "profile/ProfileResult.h"
#include "settings/Edition.h"

#include <QByteArray>
#include <QString>

struct EditorXmlData;

// Reads a configuration profile into a settings model, through the import of
// CProfileGenerator, and says why when it cannot. On failure the model is unchanged.
class CProfileReader
{
public:
    CProfileReader() = delete;

    // A profile file (signed or not) whose payload is for the edition.
    static ProfileResult ReadFile(const QString& qsPath, Edition edition, EditorXmlData* pData);
    // The same when the edition is not known: the file's payload decides, *pEdition tells which.
    static ProfileResult ReadFileOfEitherEdition(const QString& qsPath, EditorXmlData* pData, Edition* pEdition);
    // The first installed profile for the edition.
    static ProfileResult ReadInstalled(Edition edition, EditorXmlData* pData);

    // True when the file is wrapped as CMS signed data (DER), as a signed profile is;
    // whether the signature verifies is CProfileGenerator::CheckProfileSign.
    static bool IsSignedData(const QString& qsPath);
    // The same for the bytes of a file.
    static bool IsSignedDataBytes(const QByteArray& baContent);
};
