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
    <name>ApiProxyPage</name>
    <message>
        <source>API link generated successfully!</source>
        <translation>API link generated successfully!</translation>
    </message>
    <message>
        <source>API link copied successfully!</source>
        <translation>API link copied successfully!</translation>
    </message>
    <message>
        <source>Locations:</source>
        <translation>Locations:</translation>
    </message>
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
        <source>Other Info:</source>
        <translation>Other Info:</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>ISP</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>ZIP</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>Clear filters</translation>
    </message>
    <message>
        <source>Port Range:</source>
        <translation>Port Range:</translation>
    </message>
    <message>
        <source>Extract Number:</source>
        <translation>Extract Number:</translation>
    </message>
    <message>
        <source>API Port:</source>
        <translation>API Port:</translation>
    </message>
    <message>
        <source>Data Type:</source>
        <translation>Data Type:</translation>
    </message>
    <message>
        <source>Api Link:</source>
        <translation>Api Link:</translation>
    </message>
    <message>
        <source>Generate Link</source>
        <translation>Generate Link</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <translation>Copy Link</translation>
    </message>
    <message>
        <source>Open Link</source>
        <translation>Open Link</translation>
    </message>
    <message>
        <source>Tip: In API mode, when the proxy IP is successfully obtained, the account IP balance will be deducted.</source>
        <translation>Tip: In API mode, when the proxy IP is successfully obtained, the account IP balance will be deducted.</translation>
    </message>
    <message>
        <source>Parameter Description</source>
        <translation>Parameter Description</translation>
    </message>
    <message>
        <source>Country Code</source>
        <translation>Country Code</translation>
    </message>
    <message>
        <source>ZIP Code</source>
        <translation>ZIP Code</translation>
    </message>
    <message>
        <source>Returned data type,Support</source>
        <translation>Returned data type,Support</translation>
    </message>
    <message>
        <source>Start Port</source>
        <translation>Start Port</translation>
    </message>
    <message>
        <source>Extract number</source>
        <translation>Extract number</translation>
    </message>
    <message>
        <source>The above parameters can be null.</source>
        <translation>The above parameters can be null.</translation>
    </message>
    <message>
        <source>Default is random</source>
        <translation>Default is random</translation>
    </message>
    <message>
        <source>[Example]</source>
        <translation>[Example]</translation>
    </message>
</context>
<context>
    <name>AutoProxyPage</name>
    <message>
        <source>No usable IP was obtained.</source>
        <translation>No usable IP was obtained.</translation>
    </message>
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
        <source>Hide</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>Stop Auto Proxy</source>
        <translation>Stop Auto Proxy</translation>
    </message>
    <message>
        <source>Start Auto Proxy</source>
        <translation>Start Auto Proxy</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>Clear filters</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>ZIP</translation>
    </message>
    <message>
        <source>Begin Port:</source>
        <translation>Begin Port:</translation>
    </message>
    <message>
        <source>Port Num:</source>
        <translation>Port Num:</translation>
    </message>
    <message>
        <source>Auto switch time:</source>
        <translation>Auto switch time:</translation>
    </message>
    <message>
        <source>(min)</source>
        <translation>(min)</translation>
    </message>
    <message>
        <source>Tip:After enabling the automatic proxy function, the exit IP corresponding to each port will change at regular intervals based on the query conditions and port range you set. Please note that fees will be deducted every time.</source>
        <translation>Tip:After enabling the automatic proxy function, the exit IP corresponding to each port will change at regular intervals based on the query conditions and port range you set. Please note that fees will be deducted every time.</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>Please start the proxy first!</translation>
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
        <source>Sure</source>
        <translation>Sure</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FavoriteListPage</name>
    <message>
        <source>Unfavorite All Offline IP</source>
        <translation>Unfavorite All Offline IP</translation>
    </message>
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
        <source>Zip</source>
        <translation>Zip</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>ISP</translation>
    </message>
    <message>
        <source>Bind time</source>
        <translation>Bind time</translation>
    </message>
    <message>
        <source>Bind Port</source>
        <translation>Bind Port</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>Remark</translation>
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
    <name>Guide</name>
    <message>
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Next Step</source>
        <translation>Next Step</translation>
    </message>
    <message>
        <source>Learn it again</source>
        <translation>Learn it again</translation>
    </message>
    <message>
        <source>Jump Over</source>
        <translation>Jump Over</translation>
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
    <name>NoticeCentre</name>
    <message>
        <source>My Message</source>
        <translation>My Message</translation>
    </message>
    <message>
        <source>One-Click Read</source>
        <translation>One-Click Read</translation>
    </message>
    <message>
        <source>No notification yet</source>
        <translation>No notification yet</translation>
    </message>
    <message>
        <source>Known</source>
        <translation>Known</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>View Details</translation>
    </message>
</context>
<context>
    <name>PartnerPanel</name>
    <message>
        <source>Partner</source>
        <translation>Partner</translation>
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
    <name>ProgramPage</name>
    <message>
        <source>Failed to connect: Before connecting, please add the application.</source>
        <translation>Failed to connect: Before connecting, please add the application.</translation>
    </message>
    <message>
        <source>Please login first!</source>
        <translation>Please login first!</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>Please start the proxy first!</translation>
    </message>
    <message>
        <source>Before running the app, you need to make a program proxy connection first!</source>
        <translation>Before running the app, you need to make a program proxy connection first!</translation>
    </message>
    <message>
        <source>You need to make a program proxy connection first!</source>
        <translation>You need to make a program proxy connection first!</translation>
    </message>
    <message>
        <source>Successfully cleared browser cache!</source>
        <translation>Successfully cleared browser cache!</translation>
    </message>
    <message>
        <source>Clearing failed: Please select the browser that needs to clear the info in the program setting interface first!</source>
        <translation>Clearing failed: Please select the browser that needs to clear the info in the program setting interface first!</translation>
    </message>
    <message>
        <source>Get proxy list fail!</source>
        <translation>Get proxy list fail!</translation>
    </message>
    <message>
        <source>choose program</source>
        <translation>choose program</translation>
    </message>
    <message>
        <source>Programs (*)</source>
        <translation>Programs (*)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>AutoProxy</source>
        <translation>AutoProxy</translation>
    </message>
    <message>
        <source>UserAgent</source>
        <translation>UserAgent</translation>
    </message>
    <message>
        <source>Program Setting</source>
        <translation>Program Setting</translation>
    </message>
    <message>
        <source>Local Proxy</source>
        <translation>Local Proxy</translation>
    </message>
    <message>
        <source>Proxy Info</source>
        <translation>Proxy Info</translation>
    </message>
    <message>
        <source>Timezone</source>
        <translation>Timezone</translation>
    </message>
    <message>
        <source>Chrome useragent:</source>
        <translation>Chrome useragent:</translation>
    </message>
    <message>
        <source>Firefox useragent:</source>
        <translation>Firefox useragent:</translation>
    </message>
    <message>
        <source>Clear Browser Info</source>
        <translation>Clear Browser Info</translation>
    </message>
    <message>
        <source>Stop Proxy</source>
        <translation>Stop Proxy</translation>
    </message>
    <message>
        <source>Go Proxy List</source>
        <translation>Go Proxy List</translation>
    </message>
    <message>
        <source>Start Auto Proxy</source>
        <translation>Start Auto Proxy</translation>
    </message>
    <message>
        <source>Stop Auto Proxy</source>
        <translation>Stop Auto Proxy</translation>
    </message>
    <message>
        <source>Auto run program when using new proxy</source>
        <translation>Auto run program when using new proxy</translation>
    </message>
    <message>
        <source>Select programs to auto run:</source>
        <translation>Select programs to auto run:</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Delay:</source>
        <translation>Delay:</translation>
    </message>
    <message>
        <source>Seconds before running the program</source>
        <translation>Seconds before running the program</translation>
    </message>
    <message>
        <source>Auto switch time:</source>
        <translation>Auto switch time:</translation>
    </message>
    <message>
        <source>hours to automatically switch new Proxy IP (hour ≤ 6)</source>
        <translation>hours to automatically switch new Proxy IP (hour ≤ 6)</translation>
    </message>
    <message>
        <source>Auto Proxy History</source>
        <translation>Auto Proxy History</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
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
        <source>City</source>
        <translation>City</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>ZIP</translation>
    </message>
    <message>
        <source>Bind time</source>
        <translation>Bind time</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Generate</translation>
    </message>
    <message>
        <source>Auto change useragent</source>
        <translation>Auto change useragent</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>Useragent</source>
        <translation>Useragent</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copy Success!</source>
        <translation>Copy Success!</translation>
    </message>
    <message>
        <source>Select the browser that needs to clear the info:</source>
        <translation>Select the browser that needs to clear the info:</translation>
    </message>
    <message>
        <source>Chrome</source>
        <translation>Chrome</translation>
    </message>
    <message>
        <source>Firefox</source>
        <translation>Firefox</translation>
    </message>
    <message>
        <source>Edge</source>
        <translation>Edge</translation>
    </message>
    <message>
        <source>IE</source>
        <translation>IE</translation>
    </message>
    <message>
        <source>Auto clear browser info when you click &quot;Connect&quot; or &quot;Stop Proxy&quot;</source>
        <translation>Auto clear browser info when you click &quot;Connect&quot; or &quot;Stop Proxy&quot;</translation>
    </message>
    <message>
        <source>Auto close program when proxy changes</source>
        <translation>Auto close program when proxy changes</translation>
    </message>
    <message>
        <source>Auto run App after clicking &quot;Clear Browser Info&quot; (If already open, the app will be restarted)</source>
        <translation>Auto run App after clicking &quot;Clear Browser Info&quot; (If already open, the app will be restarted)</translation>
    </message>
    <message>
        <source>Auto change TimeZone</source>
        <translation>Auto change TimeZone</translation>
    </message>
    <message>
        <source>Proxy rules</source>
        <translation>Proxy rules</translation>
    </message>
    <message>
        <source>&quot;Proxy&quot; the entire system with all appliactions network connections including system connections to work trough the proxy</source>
        <translation>&quot;Proxy&quot; the entire system with all appliactions network connections including system connections to work trough the proxy</translation>
    </message>
    <message>
        <source>Only &quot;proxy&quot; the appliactions in &quot;Program&quot; tab,the others go through your local network</source>
        <translation>Only &quot;proxy&quot; the appliactions in &quot;Program&quot; tab,the others go through your local network</translation>
    </message>
    <message>
        <source>Only &quot;proxy&quot; the appliactions in &quot;Program&quot; tab,block the others for internet connections</source>
        <translation>Only &quot;proxy&quot; the appliactions in &quot;Program&quot; tab,block the others for internet connections</translation>
    </message>
    <message>
        <source>Go Static Proxy List</source>
        <translation>Go Static Proxy List</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Set Launch Options</source>
        <translation>Set Launch Options</translation>
    </message>
    <message>
        <source>random</source>
        <translation>random</translation>
    </message>
    <message>
        <source>default</source>
        <translation>default</translation>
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
    <name>RemarkLineEdit</name>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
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
    <message>
        <source>Application result unknown</source>
        <translation>Application result unknown</translation>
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
    <message>
        <source>Line Offline!</source>
        <translation>Line Offline!</translation>
    </message>
    <message>
        <source>Successfully added to the favorites list!</source>
        <translation>Successfully added to the favorites list!</translation>
    </message>
    <message>
        <source>Successfully removed from favorites list!</source>
        <translation>Successfully removed from favorites list!</translation>
    </message>
    <message>
        <source>Failed to add to favorites list!</source>
        <translation>Failed to add to favorites list!</translation>
    </message>
    <message>
        <source>Failed removed from favorites list!</source>
        <translation>Failed removed from favorites list!</translation>
    </message>
    <message>
        <source>Successfully modified remarks!</source>
        <translation>Successfully modified remarks!</translation>
    </message>
    <message>
        <source>Failed to modify remarks!</source>
        <translation>Failed to modify remarks!</translation>
    </message>
    <message>
        <source>Please login first!</source>
        <translation>Please login first!</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>Please start the proxy first!</translation>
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
    <message>
        <source>(Used)</source>
        <translation>(Used)</translation>
    </message>
    <message>
        <source>(Free)</source>
        <translation>(Free)</translation>
    </message>
</context>
<context>
    <name>SetLaunchOptions</name>
    <message>
        <source>Set Launch Options</source>
        <translation>Set Launch Options</translation>
    </message>
    <message>
        <source>Launch Options</source>
        <translation>Launch Options</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SettingPage</name>
    <message>
        <source>The port cannot be greater than 65535!</source>
        <translation>The port cannot be greater than 65535!</translation>
    </message>
    <message>
        <source>Successfully set port range!</source>
        <translation>Successfully set port range!</translation>
    </message>
    <message>
        <source>Successfully implemented national search restrictions!</source>
        <translation>Successfully implemented national search restrictions!</translation>
    </message>
    <message>
        <source>Successfully configured IP search cooldown time limit!</source>
        <translation>Successfully configured IP search cooldown time limit!</translation>
    </message>
    <message>
        <source>Setting successful !</source>
        <translation>Setting successful !</translation>
    </message>
    <message>
        <source>Automatically launch KivS5Proxy when you turn on your device:</source>
        <translation>Automatically launch KivS5Proxy when you turn on your device:</translation>
    </message>
    <message>
        <source>Begin Port:</source>
        <translation>Begin Port:</translation>
    </message>
    <message>
        <source>Port Num:</source>
        <translation>Port Num:</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>Used</translation>
    </message>
    <message>
        <source>Proxy Server:</source>
        <translation>Proxy Server:</translation>
    </message>
    <message>
        <source>Limit Country selection in ProxyList:</source>
        <translation>Limit Country selection in ProxyList:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>(e.g:US,JP,SG or All for no limit)</source>
        <translation>(e.g:US,JP,SG or All for no limit)</translation>
    </message>
    <message>
        <source>Set proxylist line freeze time:</source>
        <translation>Set proxylist line freeze time:</translation>
    </message>
    <message>
        <source>(After setting the time,the extraced IP will no longer be displayed within the set time)</source>
        <translation>(After setting the time,the extraced IP will no longer be displayed within the set time)</translation>
    </message>
    <message>
        <source>Default billing mode:</source>
        <translation>Default billing mode:</translation>
    </message>
    <message>
        <source>(After setting, the program will default to using the currently selected billing model every time it starts)</source>
        <translation>(After setting, the program will default to using the currently selected billing model every time it starts)</translation>
    </message>
    <message>
        <source>Failed to turn on the automatic launch!</source>
        <translation>Failed to turn on the automatic launch!</translation>
    </message>
    <message>
        <source>Failed to turn off the automatic launch!</source>
        <translation>Failed to turn off the automatic launch!</translation>
    </message>
    <message>
        <source>eg:24</source>
        <translation>eg:24</translation>
    </message>
    <message>
        <source>all</source>
        <translation>all</translation>
    </message>
</context>
<context>
    <name>StaticListPage</name>
    <message>
        <source>Prohibited in China&apos;s network environment!</source>
        <translation>Prohibited in China&apos;s network environment!</translation>
    </message>
    <message>
        <source>Please login first!</source>
        <translation>Please login first!</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>Please start the proxy first!</translation>
    </message>
    <message>
        <source>Line is expired!</source>
        <translation>Line is expired!</translation>
    </message>
    <message>
        <source>Number of static residential proxies:</source>
        <translation>Number of static residential proxies:</translation>
    </message>
    <message>
        <source>Expiring soon:</source>
        <translation>Expiring soon:</translation>
    </message>
    <message>
        <source>My IP</source>
        <translation>My IP</translation>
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
        <source>Bind Port</source>
        <translation>Bind Port</translation>
    </message>
    <message>
        <source>Useable</source>
        <translation>Useable</translation>
    </message>
    <message>
        <source>Expire Time</source>
        <translation>Expire Time</translation>
    </message>
    <message>
        <source>Days Remaining</source>
        <translation>Days Remaining</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 days</translation>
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
    <name>TodayListPage</name>
    <message>
        <source>This IP is already a favorite!</source>
        <translation>This IP is already a favorite!</translation>
    </message>
    <message>
        <source>Show Offline IP</source>
        <translation>Show Offline IP</translation>
    </message>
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
        <source>city</source>
        <translation>city</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>ISP</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>ZIP</translation>
    </message>
    <message>
        <source>Bind time</source>
        <translation>Bind time</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Useable</source>
        <translation>Useable</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Return IP</source>
        <translation>Return IP</translation>
    </message>
    <message>
        <source>The extracted IP can&apos;t be used? Click to apply for refund of IPs balance.</source>
        <translation>The extracted IP can&apos;t be used? Click to apply for refund of IPs balance.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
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
    <name>ZQCombox3</name>
    <message>
        <source>random</source>
        <translation>random</translation>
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
    <message>
        <source>Failed to clear the browser cache</source>
        <translation>Failed to clear the browser cache</translation>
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
