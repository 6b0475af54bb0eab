<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_HK" sourcelanguage="en">
<context>
    <name>AccountArea</name>
    <message>
        <source>Login</source>
        <translation>登錄</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>註冊</translation>
    </message>
    <message>
        <source>IP: </source>
        <translation>IP: </translation>
    </message>
    <message>
        <source>Traffic: </source>
        <translation>流量: </translation>
    </message>
</context>
<context>
    <name>BillingBox</name>
    <message>
        <source>Billing Mode</source>
        <translation>計費模式</translation>
    </message>
    <message>
        <source>IP Balance:</source>
        <translation>IP餘額:</translation>
    </message>
    <message>
        <source>Traffic Balance:</source>
        <translation>流量餘額:</translation>
    </message>
    <message>
        <source>IPs</source>
        <translation>個</translation>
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
        <translation>請先啟動代理!</translation>
    </message>
    <message>
        <source>Port Forward List</source>
        <translation>端口轉發列表</translation>
    </message>
    <message>
        <source>Invalid S5</source>
        <translation>無效S5</translation>
    </message>
</context>
<context>
    <name>BindingHandlers</name>
    <message>
        <source>User password error, authentication failed, please log in again</source>
        <translation>用戶密碼錯誤，認證失敗，請重新登錄</translation>
    </message>
    <message>
        <source>Free Success!</source>
        <translation>釋放成功!</translation>
    </message>
    <message>
        <source>Free Failed!</source>
        <translation>釋放失敗!</translation>
    </message>
    <message>
        <source>Extract Success!</source>
        <translation>提取成功!</translation>
    </message>
    <message>
        <source>The network proxy is successfully used.</source>
        <translation>網絡代理使用成功。</translation>
    </message>
    <message>
        <source>The network proxy fails to be used.</source>
        <translation>網絡代理使用失敗。</translation>
    </message>
    <message>
        <source>The network proxy connection timed out!</source>
        <translation>網絡代理連接超時!</translation>
    </message>
</context>
<context>
    <name>DialogAnswers</name>
    <message>
        <source>Feedback Success!</source>
        <translation>反饋成功!</translation>
    </message>
    <message>
        <source>Feedback Failed!</source>
        <translation>反饋失敗!</translation>
    </message>
    <message>
        <source>Cdk exchange succeeded!</source>
        <translation>兌換碼兌換成功!</translation>
    </message>
    <message>
        <source>Cdk exchange failed!</source>
        <translation>兌換碼兌換失敗!</translation>
    </message>
</context>
<context>
    <name>DialogButtons</name>
    <message>
        <source>Cancle</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Sure</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>Feedback</name>
    <message>
        <source>Feedback</source>
        <translation>反饋</translation>
    </message>
    <message>
        <source>We&apos;d like to know what you think about your experience with KIVproxy. After taking the suggestion, we will give away the IP for free.</source>
        <translation>我們想了解您使用KIVproxy的體驗和想法。建議被採納後，我們將免費贈送IP。</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Please enter your name</source>
        <translation>請輸入您的姓名</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>郵箱</translation>
    </message>
    <message>
        <source>Please enter your email</source>
        <translation>請輸入您的郵箱</translation>
    </message>
    <message>
        <source>Problem Description</source>
        <translation>問題描述</translation>
    </message>
    <message>
        <source>Describe your problem or product suggestion</source>
        <translation>描述您遇到的問題或產品建議</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>發送</translation>
    </message>
</context>
<context>
    <name>InvalidS5</name>
    <message>
        <source>Invalid Socks5 List</source>
        <translation>無效Socks5列表</translation>
    </message>
    <message>
        <source>Free Success!</source>
        <translation>釋放成功!</translation>
    </message>
    <message>
        <source>Free all invalid port success!</source>
        <translation>釋放所有無效端口成功!</translation>
    </message>
    <message>
        <source>Number of bind ports:</source>
        <translation>綁定端口數:</translation>
    </message>
    <message>
        <source>Number of invalid ports:</source>
        <translation>無效端口數:</translation>
    </message>
    <message>
        <source>Free All</source>
        <translation>全部釋放</translation>
    </message>
    <message>
        <source>The extracted IP can&apos;t be used? Click to apply for refund of IPs balance.</source>
        <translation>提取的IP無法使用？點擊申請退還IP餘額。</translation>
    </message>
    <message>
        <source>Invalid Time</source>
        <translation>失效時間</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Bind IP</source>
        <translation>綁定IP</translation>
    </message>
    <message>
        <source>Operate</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>釋放</translation>
    </message>
    <message>
        <source>Return IP</source>
        <translation>退還IP</translation>
    </message>
    <message>
        <source>Change Bind</source>
        <translation>更換綁定</translation>
    </message>
    <message>
        <source>No data yet</source>
        <translation>暫無數據</translation>
    </message>
</context>
<context>
    <name>IpCheckRow</name>
    <message>
        <source>Local IP:</source>
        <translation>本機IP:</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>檢測</translation>
    </message>
    <message>
        <source>LAN:</source>
        <translation>局域網:</translation>
    </message>
    <message>
        <source>Other devices in the local network can use this IP address for network proxy.</source>
        <translation>局域網內的其他設備可使用此IP地址進行網絡代理。</translation>
    </message>
    <message>
        <source>Country Code</source>
        <translation>國家代碼</translation>
    </message>
</context>
<context>
    <name>Login</name>
    <message>
        <source>Sign in to your account</source>
        <translation>登錄您的賬戶</translation>
    </message>
    <message>
        <source>Email or password cannot be empty</source>
        <translation>郵箱或密碼不能為空</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>郵箱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Signing in</source>
        <translation>登錄中</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>登錄</translation>
    </message>
    <message>
        <source>or</source>
        <translation>或</translation>
    </message>
    <message>
        <source>Google Login</source>
        <translation>Google登錄</translation>
    </message>
    <message>
        <source>Don&apos;t have an account yet?</source>
        <translation>還沒有賬戶？</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <translation>註冊</translation>
    </message>
</context>
<context>
    <name>PortForwordListV2</name>
    <message>
        <source>Forward List</source>
        <translation>轉發列表</translation>
    </message>
    <message>
        <source>Free Success!</source>
        <translation>釋放成功!</translation>
    </message>
    <message>
        <source>Free All Success!</source>
        <translation>全部釋放成功!</translation>
    </message>
    <message>
        <source>Copy Success!</source>
        <translation>複製成功!</translation>
    </message>
    <message>
        <source>Copy All Success!</source>
        <translation>全部複製成功!</translation>
    </message>
    <message>
        <source>Free All</source>
        <translation>全部釋放</translation>
    </message>
    <message>
        <source>Copy All</source>
        <translation>全部複製</translation>
    </message>
    <message>
        <source>LocalIP</source>
        <translation>本機IP</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>狀態</translation>
    </message>
    <message>
        <source>Bind Ip</source>
        <translation>綁定IP</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>Operate</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>已使用</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>釋放</translation>
    </message>
</context>
<context>
    <name>ProxyFilterBar</name>
    <message>
        <source>Country/Region</source>
        <translation>國家/地區</translation>
    </message>
    <message>
        <source>State</source>
        <translation>州/省</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>運營商</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>清除篩選</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>隱藏</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展開</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>郵編</translation>
    </message>
</context>
<context>
    <name>ProxyListView</name>
    <message>
        <source>ProxyIP</source>
        <translation>代理IP</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>延遲</translation>
    </message>
    <message>
        <source>Country </source>
        <translation>國家</translation>
    </message>
    <message>
        <source>State</source>
        <translation>州/省</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>郵編</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>運營商</translation>
    </message>
</context>
<context>
    <name>RealNameAuth</name>
    <message>
        <source>This feature restricts access for security purposes</source>
        <translation>出於安全考慮，此功能已限制訪問</translation>
    </message>
    <message>
        <source>Verify identity</source>
        <translation>驗證身份</translation>
    </message>
    <message>
        <source>If you have already verified your identity, please try again</source>
        <translation>如果您已完成身份驗證，請重試</translation>
    </message>
</context>
<context>
    <name>Register</name>
    <message>
        <source>Join KIVProxy Today</source>
        <translation>立即加入KIVProxy</translation>
    </message>
    <message>
        <source>Email or password cannot be empty</source>
        <translation>郵箱或密碼不能為空</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>郵箱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Verification Code</source>
        <translation>驗證碼</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <translation>註冊</translation>
    </message>
    <message>
        <source>Your personal data shall be processed in accordance with our</source>
        <translation>您的個人數據將按照我們的以下政策處理：</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隱私政策</translation>
    </message>
    <message>
        <source>Already have an account?</source>
        <translation>已有賬戶？</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>登錄</translation>
    </message>
</context>
<context>
    <name>ReturnIP</name>
    <message>
        <source>The IP you appealed does not meet the requirements.</source>
        <translation>您申訴的IP不符合要求。</translation>
    </message>
    <message>
        <source>Audit failed</source>
        <translation>審核失敗</translation>
    </message>
    <message>
        <source>Application failed</source>
        <translation>申請失敗</translation>
    </message>
    <message>
        <source>Application success!</source>
        <translation>申請成功!</translation>
    </message>
    <message>
        <source>IPs Balance:</source>
        <translation>IP餘額:</translation>
    </message>
    <message>
        <source>Reviewing, please wait ...</source>
        <translation>審核中，請稍候...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>RotatingListPages</name>
    <message>
        <source>Please log in first!</source>
        <translation>請先登錄!</translation>
    </message>
    <message>
        <source>Prohibited in China&apos;s network environment!</source>
        <translation>禁止在中國網絡環境下使用!</translation>
    </message>
    <message>
        <source>Get proxy list success!</source>
        <translation>獲取代理列表成功!</translation>
    </message>
    <message>
        <source>Proxy List</source>
        <translation>代理列表</translation>
    </message>
    <message>
        <source>Today List</source>
        <translation>今日列表</translation>
    </message>
    <message>
        <source>Favorite List</source>
        <translation>收藏列表</translation>
    </message>
    <message>
        <source>Auto Proxy</source>
        <translation>自動代理</translation>
    </message>
    <message>
        <source>API Proxy</source>
        <translation>API代理</translation>
    </message>
    <message>
        <source>Auto Refresh</source>
        <translation>自動刷新</translation>
    </message>
    <message>
        <source>(min)</source>
        <translation>(分鐘)</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>顯示</translation>
    </message>
</context>
<context>
    <name>RowMenu</name>
    <message>
        <source>Failed to connect: Before connecting, please add the application.</source>
        <translation>連接失敗：連接前請先添加應用程序。</translation>
    </message>
    <message>
        <source>This IP is already a favorite!</source>
        <translation>此IP已收藏!</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>連接</translation>
    </message>
    <message>
        <source>Forward Port To Proxy</source>
        <translation>轉發端口到代理</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Unfavorite</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Copy IP:Port(Forward)</source>
        <translation>複製IP:端口(轉發)</translation>
    </message>
</context>
<context>
    <name>Tips</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>Tips2</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Your current IP:</source>
        <translation>您當前的IP:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>TipsBatch</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>TipsBuy</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Rotating residential proxies has been used up, please renew.</source>
        <translation>旋轉住宅代理已用完，請續費。</translation>
    </message>
</context>
<context>
    <name>Update</name>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>The KIV S5 Proxy you are currently using is the lastest version</source>
        <translation>您當前使用的KIV S5 Proxy已是最新版本</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Update error? Visit to</source>
        <translation>更新出錯？請訪問</translation>
    </message>
    <message>
        <source>download the new version.</source>
        <translation>下載新版本。</translation>
    </message>
</context>
<context>
    <name>UserPopup</name>
    <message>
        <source>Copy Success!</source>
        <translation>複製成功!</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>郵箱:</translation>
    </message>
    <message>
        <source>CDKey</source>
        <translation>兌換碼</translation>
    </message>
    <message>
        <source>Referral</source>
        <translation>推薦返利</translation>
    </message>
    <message>
        <source>Partner</source>
        <translation>合作夥伴</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>退出登錄</translation>
    </message>
    <message>
        <source>10% Commission</source>
        <translation>10%佣金</translation>
    </message>
</context>
<context>
    <name>cdk</name>
    <message>
        <source>Redeem  Cdkey</source>
        <translation>兌換Cdkey</translation>
    </message>
    <message>
        <source>please enter the Cdkey redeem code</source>
        <translation>請輸入Cdkey兌換碼</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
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
        <translation>請先登錄!</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>展示</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>隱藏</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Rotating Residential IPs</source>
        <translation>旋轉住宅IP</translation>
    </message>
    <message>
        <source>Static Residential IPs</source>
        <translation>靜態住宅IP</translation>
    </message>
    <message>
        <source>Program Proxy</source>
        <translation>程序代理</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>設置</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>幫助</translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation>文檔</translation>
    </message>
    <message>
        <source>Video tutorial</source>
        <translation>視頻教程</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反饋</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Status: Run</source>
        <translation>狀態:運行</translation>
    </message>
    <message>
        <source>Status: Stop</source>
        <translation>狀態：停止</translation>
    </message>
    <message>
        <source>Please use in non Chinese Mainland environment</source>
        <translation>請在非中國大陸環境下使用</translation>
    </message>
    <message>
        <source>The network proxy fails to be used!</source>
        <translation>網絡代理使用失敗!</translation>
    </message>
    <message>
        <source>Failed to clear the browser cache</source>
        <translation type="vanished">清除瀏覽器緩存失敗</translation>
    </message>
</context>
<context>
    <name>mainStart</name>
    <message>
        <source>KIV Proxy Start</source>
        <translation>KIV Proxy 啟動</translation>
    </message>
</context>
</TS>
