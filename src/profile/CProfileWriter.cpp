/*
 * Turns a settings model into the bytes of a configuration profile and puts them at an output
 * path. Write asks Build for the bytes, then compares them with the output and replaces it if they
 * differ. Build has the generator make the text and, when the request names an identity, passes it
 * through Sign, which goes by way of a file because the signer takes a path. The first step that
 * fails ends the run, and its result goes back to the caller as it is.
 */
#include "profile/CProfileWriter.h"

#include "platform/CDigest.h"
#include "platform/CLoggedReason.h"
#include "platform/FileOperations.h"
#include "platform/LogCategories.h"
#include "platform/PrivateTempDir.h"
#include "platform/RunFolders.h"
#include "profile/CProfileSigner.h"
#include "profile/OrvexPDFConfigGenerator.h"

#include <QFile>
#include <QFileInfo>

namespace {

// BadInput stands for something wrong in the request itself, WorkFailed for a step that failed
// while carrying it out.
ProfileResult Failure(ProfileResult::Failure failure, const QString& qsReason)
{
    return ProfileResult{false, failure, qsReason, false};
}

// Signs the profile text in a private temporary file; the signed bytes go to *pbaSigned.
ProfileResult Sign(const QByteArray& baProfile, const ProfileWriteRequest& request, QByteArray* pbaSigned)
{
    QString qsError;
    const QString qsPrivateDir = PrivateTempDir(&qsError);
    if (qsPrivateDir.isEmpty())
        return Failure(ProfileResult::Failure::WorkFailed, qsError);
    // In a work folder, so that the copy a killed run left is removed by a later one.
    const CWorkFolder work(qsPrivateDir, QStringLiteral("sign-"));
    if (!work.IsValid())
        return Failure(ProfileResult::Failure::WorkFailed, work.ErrorString());
    QFile unsignedFile(work.FilePath(QStringLiteral("unsigned.mobileconfig")));
    // NewOnly makes the open fail if the name already exists, so no existing file is written over.
    // Comparing the written count catches a short write, and the flush brings out an error still
    // held back by buffering, such as a full disk, before the signer reads the file.
    if (!unsignedFile.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        unsignedFile.write(baProfile) != baProfile.size() || !unsignedFile.flush()) {
        qCWarning(lcProfile).noquote() << "cannot write the profile to sign:" << unsignedFile.errorString();
        return Failure(ProfileResult::Failure::WorkFailed, QStringLiteral("cannot write the profile to sign"));
    }
    // The signer opens the file by its path and replaces it, so this handle must be done with it
    // first.
    unsignedFile.close();

    // Created before the signing call: the signer returns only a bool and logs why it failed, and
    // the reason is taken from there.
    const CLoggedReason reason;
    const bool bSigned =
        request.pSignIdentities
            ? CProfileSigner::Sign(unsignedFile.fileName(), request.qsSignIdentity, *request.pSignIdentities)
            : CProfileSigner::Sign(unsignedFile.fileName(), request.qsSignIdentity);
    if (!bSigned)
        return Failure(ProfileResult::Failure::WorkFailed, reason.Reason(QStringLiteral("the signing failed")));
    // Opened anew by name, since signing has replaced the profile at this path. The bytes must be
    // read before the work folder goes out of scope.
    QFile signedFile(unsignedFile.fileName());
    if (!signedFile.open(QIODevice::ReadOnly))
        return Failure(ProfileResult::Failure::WorkFailed, signedFile.errorString());
    *pbaSigned = signedFile.readAll();
    return ProfileResult{true, ProfileResult::Failure::None, QString(), false};
}

} // namespace

ProfileResult CProfileWriter::Build(const ProfileWriteRequest& request, QByteArray* pbaProfile)
{
    if (!request.pData)
        return Failure(ProfileResult::Failure::BadInput, QStringLiteral("there are no settings to write"));

    QString qsProfile;
    {
        // The block ends this object before Sign sets up its own, so each covers one step only.
        const CLoggedReason reason;
        qsProfile = OrvexPDFConfigGenerator::generateProfile(*request.pData, request.edition.IsEditor(), request.frame);
        if (qsProfile.isEmpty()) {
            qCWarning(lcProfile).noquote() << "generateConfig failure!";
            return Failure(ProfileResult::Failure::BadInput,
                           reason.Reason(QStringLiteral("the settings cannot be written as a profile")));
        }
    }
    qCDebug(lcProfile).noquote() << "configData : " + SizeForLog(qsProfile);

    QByteArray baProfile = qsProfile.toUtf8();
    if (!request.qsSignIdentity.isEmpty()) {
        QByteArray baSigned;
        const ProfileResult signing = Sign(baProfile, request, &baSigned);
        if (!signing.bOk)
            return signing;
        baProfile = baSigned;
    }
    *pbaProfile = baProfile;
    // The digest is taken after signing, so for a signed profile it covers the signed bytes, not
    // the XML text inside.
    ProfileResult built{true, ProfileResult::Failure::None, QString(), true};
    built.qsSha256 = QString::fromLatin1(CDigest::Sha256Hex(baProfile));
    return built;
}

ProfileResult CProfileWriter::Write(const ProfileWriteRequest& request)
{
    // Checked before Build, so a request without an output costs no generating or signing.
    if (request.qsOutput.isEmpty()) {
        qCWarning(lcProfile).noquote() << "CreateProfile: no file path given";
        return Failure(ProfileResult::Failure::BadInput, QStringLiteral("no file to write the profile to"));
    }
    QByteArray baProfile;
    const ProfileResult built = Build(request, &baProfile);
    if (!built.bOk)
        return built;

    const QString qsAbsolutePath = QFileInfo(request.qsOutput).absoluteFilePath();
    qCDebug(lcProfile).noquote() << "Absolute path:" + qsAbsolutePath;
    // The bytes can match only when the request's frame gives a payload UUID; without one each
    // build draws a new UUID and the output counts as changed.
    const bool bChanged = !FileHasContent(request.qsOutput, baProfile);
    QString qsError;
    // An output that already matches is treated as written, so it passes the checks below and ends
    // in success with bChanged false.
    const WriteResult result =
        bChanged ? WriteFileAtomically(request.qsOutput, baProfile, &qsError) : WriteResult::Written;
    if (result == WriteResult::Refused)
        return Failure(ProfileResult::Failure::BadInput, qsError);
    if (result == WriteResult::OpenFailed) {
        qCWarning(lcProfile).noquote() << "can not access filepath : " + qsAbsolutePath;
        return Failure(ProfileResult::Failure::WorkFailed, qsError);
    }
    if (result != WriteResult::Written) {
        qCWarning(lcProfile).noquote()
            << QStringLiteral("can not write profile : %1 (%2)").arg(qsAbsolutePath, qsError);
        return Failure(ProfileResult::Failure::WorkFailed, qsError);
    }

    qCDebug(lcProfile).noquote() << QStringLiteral("profile generated successfully \uFF1A%1...").arg(qsAbsolutePath);
    // Copying Build's result keeps the digest; only bChanged is settled here.
    ProfileResult written = built;
    written.bChanged = bChanged;
    return written;
}
