#pragma once

#include "profile/ProfileError.h"
#include "profile/ProfileResult.h"
#include "settings/Edition.h"

#include <QByteArray>
#include <QString>

struct EditorXmlData;

// Reads configuration profiles into a settings model: a profile file (signed ones are
// decoded and checked by CProfileSigner), or the installed profiles the profiles tool
// lists; the settings of a profile go into the model through OrvexPDFConfigGenerator.
// On failure the model is unchanged and the reason is logged.
class CProfileReader
{
public:
    CProfileReader() = delete;

    // A profile file (signed or not) whose payload is for the edition; on failure
    // *pbSignatureInvalid, when given, tells a signed file whose signature does not
    // verify from one whose content is refused.
    static ProfileResult ReadFile(const QString& qsPath, Edition edition, EditorXmlData* pData,
                                  bool* pbSignatureInvalid = nullptr);
    // The same when the edition is not known: the file's payload decides, *pEdition tells which.
    static ProfileResult ReadFileOfEitherEdition(const QString& qsPath, EditorXmlData* pData, Edition* pEdition);
    // The first installed profile for the edition. Failure::WorkFailed: the installed
    // profiles could not be read (the profiles tool is missing or failed, or its listing
    // is no property list), the reason says why; Failure::BadInput: the listing holds no
    // profile for the edition.
    static ProfileResult ReadInstalled(Edition edition, EditorXmlData* pData);
    // The same as a bare answer: false when the listing fails or holds no profile for the
    // edition, with the reason in *pError when given (the errors of
    // OrvexPDFConfigGenerator::loadSystemProfiles, or ProfileError::NoMatchingProfile).
    static bool ImportInstalled(Edition edition, EditorXmlData* pData, ProfileError* pError = nullptr);
    // The identifier of the first installed profile for the edition, with its UUID in
    // *pqsUuid (a new one when it has none or one that is no UUID); empty when none is
    // installed or the listing fails.
    static QString InstalledIdentifier(Edition edition, QString* pqsUuid);

    // True when the file is wrapped as CMS signed data (DER), as a signed profile is;
    // whether the signature verifies is CProfileSigner::Verify.
    static bool IsSignedData(const QString& qsPath);
    // The same for the bytes of a file.
    static bool IsSignedDataBytes(const QByteArray& baContent);
};
