// Compiled into every widget test: from the moment the application object exists, a
// prompt that the test did not answer with CPrompts::SetNextAnswer or SetNextFileName
// ends the test at once with the prompt's text, instead of leaving a modal box open
// that nobody closes.

#include "common/prompts/CPrompts.h"

#include <QCoreApplication>

namespace {

void RequireScriptedAnswers()
{
    CPrompts::SetAnswersRequired(true);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(RequireScriptedAnswers)
