/*
 * Classifies one status reply of the sign-in poll; only not-done replies count toward the limit.
 */
#include "service/googleloginpoll.h"

GoogleLoginPoll::Step GoogleLoginPoll::onStatusReply(bool signedIn, bool done)
{
    if (signedIn)
        return Step::Ignore;
    if (done)
        return Step::SignIn;
    ++m_count;
    return m_count >= kMaxUnsuccessfulReplies ? Step::GiveUp : Step::KeepOn;
}
