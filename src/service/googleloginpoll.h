#pragma once

// The counting rule of the Google sign-in poll. The page in the browser signs the user in
// on the backend; the client asks for the status every interval until one status reply
// says it is done, until the 100th status reply that says it is not, or until the poll is
// stopped (the Login dialog closes, or the user signed in by another path). Requests that
// time out or fail give no status reply and so are not counted.
class GoogleLoginPoll
{
public:
    static constexpr int kMaxUnsuccessfulReplies = 100;
    static constexpr int kDefaultIntervalMs = 2000;

    enum class Step
    {
        Ignore, // somebody is signed in already: the reply changes nothing
        SignIn, // the status says done: sign in, and the poll ends
        KeepOn, // not yet: poll again
        GiveUp, // the 100th (or a later) unsuccessful reply: the poll ends
    };

    // A new poll counts from 0.
    void start() { m_count = 0; }
    // Unsuccessful status replies since the last start().
    int count() const { return m_count; }

    // One status reply. signedIn: a user is signed in already; done: its code says success.
    Step onStatusReply(bool signedIn, bool done);

private:
    int m_count = 0;
};
