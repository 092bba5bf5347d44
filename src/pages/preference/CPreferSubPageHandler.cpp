/*
 * Holds the fixed facts of the Preferences sub-pages in one table and hands out a row by its enum
 * value; the CPreferSubPageHandler template reads its tab id, title, edition flag and help anchor
 * from there.
 */
#include "pages/preference/CPreferSubPageHandler.h"

#include <iterator>

const PreferSubPage& PreferSubPageFacts(PreferSubPageId id)
{
    // One row per sub-page, in the order of PreferSubPageId. The titles keep the
    // translation context of their handler's class.
    static const PreferSubPage kSubPages[] = {
        {PreferSubPageId::Advertisement, 1, "CHandler_Prefer_Advertisement",
         QT_TRANSLATE_NOOP("CHandler_Prefer_Advertisement", "Advertisement"), true, "Advertisement"},
        {PreferSubPageId::AIP, 2, "CHandler_Prefer_AIP",
         QT_TRANSLATE_NOOP("CHandler_Prefer_AIP", "AIP Default and Mandatory Labeling"), false,
         "AIP Default and Mandatory Labeling"},
        {PreferSubPageId::LoginDomain, 7, "CHandler_Prefer_LoginDomain",
         QT_TRANSLATE_NOOP("CHandler_Prefer_LoginDomain", "Configure Login Domain"), true, "Configure Login Domain"},
        {PreferSubPageId::IManage, 3, "CHandler_Prefer_IManage",
         QT_TRANSLATE_NOOP("CHandler_Prefer_IManage", "Enable iManage10 SSO Login"), true,
         "Enable iManage10 SSO Login"},
        {PreferSubPageId::MyApps, 4, "CHandler_Prefer_MyApps",
         QT_TRANSLATE_NOOP("CHandler_Prefer_MyApps", "Hide My Apps"), true, ""},
        {PreferSubPageId::Security, 6, "CHandler_Prefer_Security",
         QT_TRANSLATE_NOOP("CHandler_Prefer_Security", "Security Setting"), false, "Security Settings"},
        {PreferSubPageId::StartPage, 5, "CHandler_Prefer_StartPage",
         QT_TRANSLATE_NOOP("CHandler_Prefer_StartPage", "Start Page"), false, "Start Page"},
    };
    // StartPage is 6, so seven rows are required. This checks the count, not the order, and relies
    // on StartPage staying the last enumerator.
    static_assert(std::size(kSubPages) == std::size_t(PreferSubPageId::StartPage) + 1, "a row per sub-page");
    // The index is the enum value, not nTabId: LoginDomain is 2 and gets the third row, whose tab
    // id is 7. Swapped rows would compile and return another sub-page's facts.
    return kSubPages[std::size_t(id)];
}
