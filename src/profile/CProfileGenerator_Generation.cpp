/*
 * Hands profile creation to CProfileWriter as one request and keeps only its success flag.
 */
#include "profile/CProfileGenerator.h"

#include "profile/CProfileWriter.h"

bool CProfileGenerator::CreateProfile(const EditorXmlData& data, const QString& path, bool bIsEditor)
{
    // The request points at the caller's data, without a copy.
    ProfileWriteRequest request;
    request.qsOutput = path;
    request.pData = &data;
    request.edition = Edition::FromIsEditor(bIsEditor);
    return CProfileWriter::Write(request).bOk;
}
