#pragma once

#include "profile/ProfileResult.h"

#include <QByteArray>
#include <QString>

struct EditorXmlData;

// Reads a configuration profile into a settings model, through the import of
// CProfileGenerator, and says why when it cannot. On failure the model is unchanged.
class CProfileReader
{
public:
    CProfileReader() = delete;

    // A profile file (signed or not) whose payload is for the edition; on failure
    // *pbSignatureInvalid, when given, tells a signed file whose signature does not
    // verify from one whose content is refused.
    static ProfileResult ReadFile(const QString& qsPath, bool bIsEditor, EditorXmlData* pData,
                                  bool* pbSignatureInvalid = nullptr);
    // The same when the edition is not known: the file's payload decides, *pbIsEditor tells which.
    static ProfileResult ReadFileOfEitherEdition(const QString& qsPath, EditorXmlData* pData, bool* pbIsEditor);
    // The first installed profile for the edition. Failure::WorkFailed: the installed
    // profiles could not be read (the profiles tool is missing or failed, or its listing
    // is no property list), the reason says why; Failure::BadInput: the listing holds no
    // profile for the edition.
    static ProfileResult ReadInstalled(bool bIsEditor, EditorXmlData* pData);

    // True when the file is wrapped as CMS signed data (DER), as a signed profile is;
    // whether the signature verifies is CProfileGenerator::CheckProfileSign.
    static bool IsSignedData(const QString& qsPath);
    // The same for the bytes of a file.
    static bool IsSignedDataBytes(const QByteArray& baContent);
};
