#pragma once

#include "platform/CScopedFd.h"

#include <QString>

// Folders that one run makes for its work (a package build's unpack and staging
// folders) and removes when it ends. A run holds each of them with an advisory lock
// on the folder, which the system drops when the run ends, however it ends; so a
// later run can tell a folder left behind by a killed run from one in use.
class CHeldFolder
{
public:
    // Holds the existing folder qsPath until this object goes; false, with the
    // reason in the log, when the folder cannot be locked (the work goes on, the
    // folder is then only protected by its age).
    bool Hold(const QString& qsPath);

private:
    CScopedFd m_fd;
};

// A folder for one piece of work, <qsParent>/<qsPrefix>XXXXXX: made private (0700) under a
// name of its own, held while it lives, and removed with all it holds when it goes
// (RemoveTree: links removed, never followed). Making one first removes the folders of
// this prefix that killed runs left.
class CWorkFolder
{
public:
    CWorkFolder(const QString& qsParent, const QString& qsPrefix);
    ~CWorkFolder();
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;

    // False, with the reason in ErrorString() and the log, when no folder could be made.
    bool IsValid() const { return !m_qsPath.isEmpty(); }
    QString ErrorString() const { return m_qsError; }
    QString Path() const { return m_qsPath; }
    QString FilePath(const QString& qsName) const { return m_qsPath + QLatin1Char('/') + qsName; }

private:
    QString m_qsPath;
    QString m_qsError;
    CHeldFolder m_hold;
};

// Removes the folders directly inside qsParent that a killed run left behind:
// named qsPrefix and six letters or digits (as QTemporaryDir makes them), real
// folders (a link is left alone), owned by this user, unchanged for nMinAgeSeconds
// and held by no run. Returns how many it removed; what it cannot remove is logged
// and left.
int RemoveLeftoverFolders(const QString& qsParent, const QString& qsPrefix, int nMinAgeSeconds = 60);
