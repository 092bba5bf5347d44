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

// Removes the folders directly inside qsParent that a killed run left behind:
// named qsPrefix and six letters or digits (as QTemporaryDir makes them), real
// folders (a link is left alone), owned by this user, unchanged for nMinAgeSeconds
// and held by no run. Returns how many it removed; what it cannot remove is logged
// and left.
int RemoveLeftoverFolders(const QString& qsParent, const QString& qsPrefix, int nMinAgeSeconds = 60);
