<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>AccountArea</name>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>IP: </source>
        <translation>IP: </translation>
    </message>
    <message>
        <source>Traffic: </source>
        <translation>Traffic: </translation>
    </message>
</context>
<context>
    <name>BillingBox</name>
    <message>
        <source>Billing Mode</source>
        <translation>Billing Mode</translation>
    </message>
    <message>
        <source>IP Balance:</source>
        <translation>IP Balance:</translation>
    </message>
    <message>
        <source>Traffic Balance:</source>
        <translation>Traffic Balance:</translation>
    </message>
    <message>
        <source>IPs</source>
        <translation>IPs</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
</context>
<context>
    <name>BindingButtons</name>
    <message>
        <source>Please start the proxy first!</source>
        <translation>Please start the proxy first!</translation>
    </message>
    <message>
        <source>Port Forward List</source>
        <translation>Port Forward List</translation>
    </message>
    <message>
        <source>Invalid S5</source>
        <translation>Invalid S5</translation>
    </message>
</context>
<context>
    <name>BindingHandlers</name>
    <message>
        <source>User password error, authentication failed, please log in again</source>
        <translation>User password error, authentication failed, please log in again</translation>
    </message>
    <message>
        <source>Free Success!</source>
        <translation>Free Success!</translation>
    </message>
    <message>
        <source>Free Failed!</source>
        <translation>Free Failed!</translation>
    </message>
    <message>
        <source>Extract Success!</source>
        <translation>Extract Success!</translation>
    </message>
    <message>
        <source>The network proxy is successfully used.</source>
        <translation>The network proxy is successfully used.</translation>
    </message>
    <message>
        <source>The network proxy fails to be used.</source>
        <translation>The network proxy fails to be used.</translation>
    </message>
    <message>
        <source>The network proxy connection timed out!</source>
        <translation>The network proxy connection timed out!</translation>
    </message>
</context>
<context>
    <name>DialogAnswers</name>
    <message>
        <source>Feedback Success!</source>
        <translation>Feedback Success!</translation>
    </message>
    <message>
        <source>Feedback Failed!</source>
        <translation>Feedback Failed!</translation>
    </message>
    <message>
        <source>Cdk exchange succeeded!</source>
        <translation>Cdk exchange succeeded!</translation>
    </message>
    <message>
        <source>Cdk exchange failed!</source>
        <translation>Cdk exchange failed!</translation>
    </message>
</context>
<context>
    <name>DialogButtons</name>
    <message>
        <source>Cancle</source>
        <translation>Cancle</translation>
    </message>
    <message>
        <source>Sure</source>
        <translation>Sure</translation>
    </message>
</context>
<context>
    <name>Feedback</name>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>We&apos;d like to know what you think about your experience with KIVproxy. After taking the suggestion, we will give away the IP for free.</source>
        <translation>We&apos;d like to know what you think about your experience with KIVproxy. After taking the suggestion, we will give away the IP for free.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Please enter your name</source>
        <translation>Please enter your name</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Please enter your email</source>
        <translation>Please enter your email</translation>
    </message>
    <message>
        <source>Problem Description</source>
        <translation>Problem Description</translation>
    </message>
    <message>
        <source>Describe your problem or product suggestion</source>
        <translation>Describe your problem or product suggestion</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
</context>
<context>
    <name>InvalidS5</name>
    <message>
        <source>Invalid Socks5 List</source>
        <translation>Invalid Socks5 List</translation>
    </message>
    <message>
        <source>Free Success!</source>
        <translation>Free Success!</translation>
    </message>
    <message>
        <source>Free all invalid port success!</source>
        <translation>Free all invalid port success!</translation>
    </message>
    <message>
        <source>Number of bind ports:</source>
        <translation>Number of bind ports:</translation>
    </message>
    <message>
        <source>Number of invalid ports:</source>
        <translation>Number of invalid ports:</translation>
    </message>
    <message>
        <source>Free All</source>
        <translation>Free All</translation>
    </message>
    <message>
        <source>The extracted IP can&apos;t be used? Click to apply for refund of IPs balance.</source>
        <translation>The extracted IP can&apos;t be used? Click to apply for refund of IPs balance.</translation>
    </message>
    <message>
        <source>Invalid Time</source>
        <translation>Invalid Time</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Bind IP</source>
        <translation>Bind IP</translation>
    </message>
    <message>
        <source>Operate</source>
        <translation>Operate</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>Return IP</source>
        <translation>Return IP</translation>
    </message>
    <message>
        <source>Change Bind</source>
        <translation>Change Bind</translation>
    </message>
    <message>
        <source>No data yet</source>
        <translation>No data yet</translation>
    </message>
</context>
<context>
    <name>IpCheckRow</name>
    <message>
        <source>Local IP:</source>
        <translation>Local IP:</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>LAN:</source>
        <translation>LAN:</translation>
    </message>
    <message>
        <source>Other devices in the local network can use this IP address for network proxy.</source>
        <translation>Other devices in the local network can use this IP address for network proxy.</translation>
    </message>
    <message>
        <source>Country Code</source>
        <translation>Country Code</translation>
    </message>
</context>
<context>
    <name>Login</name>
    <message>
        <source>Sign in to your account</source>
        <translation>Sign in to your account</translation>
    </message>
    <message>
        <source>Email or password cannot be empty</source>
        <translation>Email or password cannot be empty</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Signing in</source>
        <translation>Signing in</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>or</source>
        <translation>or</translation>
    </message>
    <message>
        <source>Google Login</source>
        <translation>Google Login</translation>
    </message>
    <message>
        <source>Don&apos;t have an account yet?</source>
        <translation>Don&apos;t have an account yet?</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <translation>Sign Up</translation>
    </message>
</context>
<context>
    <name>PortForwordListV2</name>
    <message>
        <source>Forward List</source>
        <translation>Forward List</translation>
    </message>
    <message>
        <source>Free Success!</source>
        <translation>Free Success!</translation>
    </message>
    <message>
        <source>Free All Success!</source>
        <translation>Free All Success!</translation>
    </message>
    <message>
        <source>Copy Success!</source>
        <translation>Copy Success!</translation>
    </message>
    <message>
        <source>Copy All Success!</source>
        <translation>Copy All Success!</translation>
    </message>
    <message>
        <source>Free All</source>
        <translation>Free All</translation>
    </message>
    <message>
        <source>Copy All</source>
        <translation>Copy All</translation>
    </message>
    <message>
        <source>LocalIP</source>
        <translation>LocalIP</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Bind Ip</source>
        <translation>Bind Ip</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>City</source>
        <translation>City</translation>
    </message>
    <message>
        <source>Operate</source>
        <translation>Operate</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>Used</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Free</translation>
    </message>
</context>
<context>
    <name>ProxyFilterBar</name>
    <message>
        <source>Country/Region</source>
        <translation>Country/Region</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>City</source>
        <translation>City</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>ISP</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>Clear filters</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>ZIP</translation>
    </message>
</context>
<context>
    <name>ProxyListView</name>
    <message>
        <source>ProxyIP</source>
        <translation>ProxyIP</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>Ping</translation>
    </message>
    <message>
        <source>Country </source>
        <translation>Country </translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>City</source>
        <translation>City</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>ZIP</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>ISP</translation>
    </message>
</context>
<context>
    <name>RealNameAuth</name>
    <message>
        <source>This feature restricts access for security purposes</source>
        <translation>This feature restricts access for security purposes</translation>
    </message>
    <message>
        <source>Verify identity</source>
        <translation>Verify identity</translation>
    </message>
    <message>
        <source>If you have already verified your identity, please try again</source>
        <translation>If you have already verified your identity, please try again</translation>
    </message>
</context>
<context>
    <name>Register</name>
    <message>
        <source>Join KIVProxy Today</source>
        <translation>Join KIVProxy Today</translation>
    </message>
    <message>
        <source>Email or password cannot be empty</source>
        <translation>Email or password cannot be empty</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Verification Code</source>
        <translation>Verification Code</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <translation>Sign Up</translation>
    </message>
    <message>
        <source>Your personal data shall be processed in accordance with our</source>
        <translation>Your personal data shall be processed in accordance with our</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>Already have an account?</source>
        <translation>Already have an account?</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>Sign In</translation>
    </message>
</context>
<context>
    <name>ReturnIP</name>
    <message>
        <source>The IP you appealed does not meet the requirements.</source>
        <translation>The IP you appealed does not meet the requirements.</translation>
    </message>
    <message>
        <source>Audit failed</source>
        <translation>Audit failed</translation>
    </message>
    <message>
        <source>Application failed</source>
        <translation>Application failed</translation>
    </message>
    <message>
        <source>Application success!</source>
        <translation>Application success!</translation>
    </message>
    <message>
        <source>IPs Balance:</source>
        <translation>IPs Balance:</translation>
    </message>
    <message>
        <source>Reviewing, please wait ...</source>
        <translation>Reviewing, please wait ...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>RotatingListPages</name>
    <message>
        <source>Please log in first!</source>
        <translation>Please log in first!</translation>
    </message>
    <message>
        <source>Prohibited in China&apos;s network environment!</source>
        <translation>Prohibited in China&apos;s network environment!</translation>
    </message>
    <message>
        <source>Get proxy list success!</source>
        <translation>Get proxy list success!</translation>
    </message>
    <message>
        <source>Proxy List</source>
        <translation>Proxy List</translation>
    </message>
    <message>
        <source>Today List</source>
        <translation>Today List</translation>
    </message>
    <message>
        <source>Favorite List</source>
        <translation>Favorite List</translation>
    </message>
    <message>
        <source>Auto Proxy</source>
        <translation>Auto Proxy</translation>
    </message>
    <message>
        <source>API Proxy</source>
        <translation>API Proxy</translation>
    </message>
    <message>
        <source>Auto Refresh</source>
        <translation>Auto Refresh</translation>
    </message>
    <message>
        <source>(min)</source>
        <translation>(min)</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>RowMenu</name>
    <message>
        <source>Failed to connect: Before connecting, please add the application.</source>
        <translation>Failed to connect: Before connecting, please add the application.</translation>
    </message>
    <message>
        <source>This IP is already a favorite!</source>
        <translation>This IP is already a favorite!</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Forward Port To Proxy</source>
        <translation>Forward Port To Proxy</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>Unfavorite</source>
        <translation>Unfavorite</translation>
    </message>
    <message>
        <source>Copy IP:Port(Forward)</source>
        <translation>Copy IP:Port(Forward)</translation>
    </message>
</context>
<context>
    <name>Tips</name>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Tips2</name>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>Your current IP:</source>
        <translation>Your current IP:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TipsBatch</name>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
</context>
<context>
    <name>TipsBuy</name>
    <message>
        <source>Tips</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>Rotating residential proxies has been used up, please renew.</source>
        <translation>Rotating residential proxies has been used up, please renew.</translation>
    </message>
</context>
<context>
    <name>Update</name>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>The KIV S5 Proxy you are currently using is the lastest version</source>
        <translation>The KIV S5 Proxy you are currently using is the lastest version</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Update error? Visit to</source>
        <translation>Update error? Visit to</translation>
    </message>
    <message>
        <source>download the new version.</source>
        <translation>download the new version.</translation>
    </message>
</context>
<context>
    <name>UserPopup</name>
    <message>
        <source>Copy Success!</source>
        <translation>Copy Success!</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>CDKey</source>
        <translation>CDKey</translation>
    </message>
    <message>
        <source>Referral</source>
        <translation>Referral</translation>
    </message>
    <message>
        <source>Partner</source>
        <translation>Partner</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>10% Commission</source>
        <translation>10% Commission</translation>
    </message>
</context>
<context>
    <name>cdk</name>
    <message>
        <source>Redeem  Cdkey</source>
        <translation>Redeem  Cdkey</translation>
    </message>
    <message>
        <source>please enter the Cdkey redeem code</source>
        <translation>please enter the Cdkey redeem code</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>KIV Proxy</source>
        <translation>KIV Proxy</translation>
    </message>
    <message>
        <source>Please log in first!</source>
        <translation>Please log in first!</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Rotating Residential IPs</source>
        <translation>Rotating Residential IPs</translation>
    </message>
    <message>
        <source>Static Residential IPs</source>
        <translation>Static Residential IPs</translation>
    </message>
    <message>
        <source>Program Proxy</source>
        <translation>Program Proxy</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>HELP</translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation>Documentation</translation>
    </message>
    <message>
        <source>Video tutorial</source>
        <translation>Video tutorial</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Status: Run</source>
        <translation>Status: Run</translation>
    </message>
    <message>
        <source>Status: Stop</source>
        <translation>Status: Stop</translation>
    </message>
    <message>
        <source>Please use in non Chinese Mainland environment</source>
        <translation>Please use in non Chinese Mainland environment</translation>
    </message>
    <message>
        <source>The network proxy fails to be used!</source>
        <translation>The network proxy fails to be used!</translation>
    </message>
</context>
<context>
    <name>mainStart</name>
    <message>
        <source>KIV Proxy Start</source>
        <translation>KIV Proxy Start</translation>
    </message>
</context>
</TS>
