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
    <name>ApiProxyPage</name>
    <message>
        <source>API link generated successfully!</source>
        <translation>API鏈接生成成功！</translation>
    </message>
    <message>
        <source>API link copied successfully!</source>
        <translation>API鏈接複製成功！</translation>
    </message>
    <message>
        <source>Locations:</source>
        <translation>位置：</translation>
    </message>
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
        <source>Other Info:</source>
        <translation>其他信息：</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>運營商</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>郵編</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>清除篩選</translation>
    </message>
    <message>
        <source>Port Range:</source>
        <translation>端口範圍：</translation>
    </message>
    <message>
        <source>Extract Number:</source>
        <translation>提取數量：</translation>
    </message>
    <message>
        <source>API Port:</source>
        <translation>API端口：</translation>
    </message>
    <message>
        <source>Data Type:</source>
        <translation>數據類型：</translation>
    </message>
    <message>
        <source>Api Link:</source>
        <translation>API鏈接：</translation>
    </message>
    <message>
        <source>Generate Link</source>
        <translation>生成鏈接</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <translation>複製鏈接</translation>
    </message>
    <message>
        <source>Open Link</source>
        <translation>打開鏈接</translation>
    </message>
    <message>
        <source>Tip: In API mode, when the proxy IP is successfully obtained, the account IP balance will be deducted.</source>
        <translation>提示：API模式下，成功獲取代理IP時將扣除賬戶IP餘額。</translation>
    </message>
    <message>
        <source>Parameter Description</source>
        <translation>參數說明</translation>
    </message>
    <message>
        <source>Country Code</source>
        <translation>國家代碼</translation>
    </message>
    <message>
        <source>ZIP Code</source>
        <translation>郵編</translation>
    </message>
    <message>
        <source>Returned data type,Support</source>
        <translation>返回數據類型，支持</translation>
    </message>
    <message>
        <source>Start Port</source>
        <translation>起始端口</translation>
    </message>
    <message>
        <source>Extract number</source>
        <translation>提取數量</translation>
    </message>
    <message>
        <source>The above parameters can be null.</source>
        <translation>以上參數均可為空。</translation>
    </message>
    <message>
        <source>Default is random</source>
        <translation>默認隨機</translation>
    </message>
    <message>
        <source>[Example]</source>
        <translation>【示例】</translation>
    </message>
</context>
<context>
    <name>AutoProxyPage</name>
    <message>
        <source>No usable IP was obtained.</source>
        <translation>未獲取到可用的IP。</translation>
    </message>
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
        <source>Hide</source>
        <translation>隱藏</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展開</translation>
    </message>
    <message>
        <source>Stop Auto Proxy</source>
        <translation>停止自動代理</translation>
    </message>
    <message>
        <source>Start Auto Proxy</source>
        <translation>開始自動代理</translation>
    </message>
    <message>
        <source>Clear filters</source>
        <translation>清除篩選</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>郵編</translation>
    </message>
    <message>
        <source>Begin Port:</source>
        <translation>起始端口：</translation>
    </message>
    <message>
        <source>Port Num:</source>
        <translation>端口數量：</translation>
    </message>
    <message>
        <source>Auto switch time:</source>
        <translation>自動切換時間：</translation>
    </message>
    <message>
        <source>(min)</source>
        <translation>（分鐘）</translation>
    </message>
    <message>
        <source>Tip:After enabling the automatic proxy function, the exit IP corresponding to each port will change at regular intervals based on the query conditions and port range you set. Please note that fees will be deducted every time.</source>
        <translation>提示：開啟自動代理功能後，每個端口對應的出口IP將按您設置的查詢條件和端口範圍定時更換。請注意，每次更換都會扣費。</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先啟動代理！</translation>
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
        <source>Sure</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>FavoriteListPage</name>
    <message>
        <source>Unfavorite All Offline IP</source>
        <translation>取消收藏所有離線IP</translation>
    </message>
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
        <translation>國家 </translation>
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
        <source>Zip</source>
        <translation>郵編</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>運營商</translation>
    </message>
    <message>
        <source>Bind time</source>
        <translation>綁定時間</translation>
    </message>
    <message>
        <source>Bind Port</source>
        <translation>綁定端口</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在線</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>備註</translation>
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
    <name>Guide</name>
    <message>
        <source>Finish</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Next Step</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>Learn it again</source>
        <translation>再學一次</translation>
    </message>
    <message>
        <source>Jump Over</source>
        <translation>跳過</translation>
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
    <name>NoticeCentre</name>
    <message>
        <source>My Message</source>
        <translation>我的消息</translation>
    </message>
    <message>
        <source>One-Click Read</source>
        <translation>一鍵已讀</translation>
    </message>
    <message>
        <source>No notification yet</source>
        <translation>暫無通知</translation>
    </message>
    <message>
        <source>Known</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>查看詳情</translation>
    </message>
</context>
<context>
    <name>PartnerPanel</name>
    <message>
        <source>Partner</source>
        <translation>合作夥伴</translation>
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
    <name>ProgramPage</name>
    <message>
        <source>Failed to connect: Before connecting, please add the application.</source>
        <translation>連接失敗：連接前請先添加應用。</translation>
    </message>
    <message>
        <source>Please login first!</source>
        <translation>請先登錄!</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先啟動代理！</translation>
    </message>
    <message>
        <source>Before running the app, you need to make a program proxy connection first!</source>
        <translation>運行應用前，請先建立程序代理連接！</translation>
    </message>
    <message>
        <source>You need to make a program proxy connection first!</source>
        <translation>請先建立程序代理連接！</translation>
    </message>
    <message>
        <source>Successfully cleared browser cache!</source>
        <translation>已成功清除瀏覽器緩存！</translation>
    </message>
    <message>
        <source>Clearing failed: Please select the browser that needs to clear the info in the program setting interface first!</source>
        <translation>清除失敗：請先在程序設置界面選擇需要清除信息的瀏覽器！</translation>
    </message>
    <message>
        <source>Get proxy list fail!</source>
        <translation>獲取代理列表失敗！</translation>
    </message>
    <message>
        <source>choose program</source>
        <translation>選擇程序</translation>
    </message>
    <message>
        <source>Programs (*)</source>
        <translation>程序 (*)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>AutoProxy</source>
        <translation>自動代理</translation>
    </message>
    <message>
        <source>UserAgent</source>
        <translation>用戶代理</translation>
    </message>
    <message>
        <source>Program Setting</source>
        <translation>程序設置</translation>
    </message>
    <message>
        <source>Local Proxy</source>
        <translation>本地代理</translation>
    </message>
    <message>
        <source>Proxy Info</source>
        <translation>代理信息</translation>
    </message>
    <message>
        <source>Timezone</source>
        <translation>時區</translation>
    </message>
    <message>
        <source>Chrome useragent:</source>
        <translation>Chrome 用戶代理：</translation>
    </message>
    <message>
        <source>Firefox useragent:</source>
        <translation>Firefox 用戶代理：</translation>
    </message>
    <message>
        <source>Clear Browser Info</source>
        <translation>清除瀏覽器信息</translation>
    </message>
    <message>
        <source>Stop Proxy</source>
        <translation>停止代理</translation>
    </message>
    <message>
        <source>Go Proxy List</source>
        <translation>前往代理列表</translation>
    </message>
    <message>
        <source>Start Auto Proxy</source>
        <translation>開始自動代理</translation>
    </message>
    <message>
        <source>Stop Auto Proxy</source>
        <translation>停止自動代理</translation>
    </message>
    <message>
        <source>Auto run program when using new proxy</source>
        <translation>使用新代理時自動運行程序</translation>
    </message>
    <message>
        <source>Select programs to auto run:</source>
        <translation>選擇自動運行的程序：</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選擇</translation>
    </message>
    <message>
        <source>Delay:</source>
        <translation>延時：</translation>
    </message>
    <message>
        <source>Seconds before running the program</source>
        <translation>秒後運行程序</translation>
    </message>
    <message>
        <source>Auto switch time:</source>
        <translation>自動切換時間：</translation>
    </message>
    <message>
        <source>hours to automatically switch new Proxy IP (hour ≤ 6)</source>
        <translation>小時自動切換新的代理IP（小時 ≤ 6）</translation>
    </message>
    <message>
        <source>Auto Proxy History</source>
        <translation>自動代理歷史</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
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
        <translation>國家 </translation>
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
        <source>Bind time</source>
        <translation>綁定時間</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在線</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>生成</translation>
    </message>
    <message>
        <source>Auto change useragent</source>
        <translation>自動更改用戶代理</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>瀏覽器</translation>
    </message>
    <message>
        <source>Useragent</source>
        <translation>用戶代理</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Copy Success!</source>
        <translation>複製成功！</translation>
    </message>
    <message>
        <source>Select the browser that needs to clear the info:</source>
        <translation>選擇需要清除信息的瀏覽器：</translation>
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
        <translation>點擊「連接」或「停止代理」時自動清除瀏覽器信息</translation>
    </message>
    <message>
        <source>Auto close program when proxy changes</source>
        <translation>代理更換時自動關閉程序</translation>
    </message>
    <message>
        <source>Auto run App after clicking &quot;Clear Browser Info&quot; (If already open, the app will be restarted)</source>
        <translation>點擊「清除瀏覽器信息」後自動運行應用（如已打開，應用將重新啟動）</translation>
    </message>
    <message>
        <source>Auto change TimeZone</source>
        <translation>自動更改時區</translation>
    </message>
    <message>
        <source>Proxy rules</source>
        <translation>代理規則</translation>
    </message>
    <message>
        <source>&quot;Proxy&quot; the entire system with all appliactions network connections including system connections to work trough the proxy</source>
        <translation>「代理」整個系統：所有應用的網絡連接，包括系統連接，都經過代理</translation>
    </message>
    <message>
        <source>Only &quot;proxy&quot; the appliactions in &quot;Program&quot; tab,the others go through your local network</source>
        <translation>只「代理」「程序」頁中的應用，其他應用走本地網絡</translation>
    </message>
    <message>
        <source>Only &quot;proxy&quot; the appliactions in &quot;Program&quot; tab,block the others for internet connections</source>
        <translation>只「代理」「程序」頁中的應用，其他應用禁止聯網</translation>
    </message>
    <message>
        <source>Go Static Proxy List</source>
        <translation>前往靜態代理列表</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>運行</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Set Launch Options</source>
        <translation>設置啟動參數</translation>
    </message>
    <message>
        <source>random</source>
        <translation>隨機</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默認</translation>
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
    <name>RemarkLineEdit</name>
    <message>
        <source>Note</source>
        <translation>備註</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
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
    <message>
        <source>Application result unknown</source>
        <translation>申請結果未知</translation>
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
    <message>
        <source>Line Offline!</source>
        <translation>線路已離線！</translation>
    </message>
    <message>
        <source>Successfully added to the favorites list!</source>
        <translation>已成功添加到收藏列表！</translation>
    </message>
    <message>
        <source>Successfully removed from favorites list!</source>
        <translation>已成功從收藏列表移除！</translation>
    </message>
    <message>
        <source>Failed to add to favorites list!</source>
        <translation>添加到收藏列表失敗！</translation>
    </message>
    <message>
        <source>Failed removed from favorites list!</source>
        <translation>從收藏列表移除失敗！</translation>
    </message>
    <message>
        <source>Successfully modified remarks!</source>
        <translation>備註修改成功！</translation>
    </message>
    <message>
        <source>Failed to modify remarks!</source>
        <translation>修改備註失敗！</translation>
    </message>
    <message>
        <source>Please login first!</source>
        <translation>請先登錄!</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先啟動代理！</translation>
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
    <message>
        <source>(Used)</source>
        <translation>(已使用)</translation>
    </message>
    <message>
        <source>(Free)</source>
        <translation>(空閒)</translation>
    </message>
</context>
<context>
    <name>SetLaunchOptions</name>
    <message>
        <source>Set Launch Options</source>
        <translation>設置啟動參數</translation>
    </message>
    <message>
        <source>Launch Options</source>
        <translation>啟動參數</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>SettingPage</name>
    <message>
        <source>The port cannot be greater than 65535!</source>
        <translation>端口不能大於65535！</translation>
    </message>
    <message>
        <source>Successfully set port range!</source>
        <translation>端口範圍設置成功！</translation>
    </message>
    <message>
        <source>Successfully implemented national search restrictions!</source>
        <translation>已成功設置國家搜索限制！</translation>
    </message>
    <message>
        <source>Successfully configured IP search cooldown time limit!</source>
        <translation>已成功設置IP搜索冷卻時間！</translation>
    </message>
    <message>
        <source>Setting successful !</source>
        <translation>設置成功！</translation>
    </message>
    <message>
        <source>Automatically launch KivS5Proxy when you turn on your device:</source>
        <translation>開機時自動啟動KivS5Proxy：</translation>
    </message>
    <message>
        <source>Begin Port:</source>
        <translation>起始端口：</translation>
    </message>
    <message>
        <source>Port Num:</source>
        <translation>端口數量：</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>應用</translation>
    </message>
    <message>
        <source>Proxy Server:</source>
        <translation>代理服務器：</translation>
    </message>
    <message>
        <source>Limit Country selection in ProxyList:</source>
        <translation>限制代理列表中的國家選擇：</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>(e.g:US,JP,SG or All for no limit)</source>
        <translation>（例如：US,JP,SG，或 All 表示不限制）</translation>
    </message>
    <message>
        <source>Set proxylist line freeze time:</source>
        <translation>設置代理列表線路凍結時間：</translation>
    </message>
    <message>
        <source>(After setting the time,the extraced IP will no longer be displayed within the set time)</source>
        <translation>（設置後，已提取的IP在設定時間內不再顯示）</translation>
    </message>
    <message>
        <source>Default billing mode:</source>
        <translation>默認計費模式：</translation>
    </message>
    <message>
        <source>(After setting, the program will default to using the currently selected billing model every time it starts)</source>
        <translation>（設置後，程序每次啟動都默認使用當前選擇的計費模式）</translation>
    </message>
    <message>
        <source>Failed to turn on the automatic launch!</source>
        <translation>開啟開機自動啟動失敗！</translation>
    </message>
    <message>
        <source>Failed to turn off the automatic launch!</source>
        <translation>關閉開機自動啟動失敗！</translation>
    </message>
    <message>
        <source>eg:24</source>
        <translation>例如:24</translation>
    </message>
    <message>
        <source>all</source>
        <translation>全部</translation>
    </message>
</context>
<context>
    <name>StaticListPage</name>
    <message>
        <source>Prohibited in China&apos;s network environment!</source>
        <translation>中國大陸網絡環境下禁止使用！</translation>
    </message>
    <message>
        <source>Please login first!</source>
        <translation>請先登錄!</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先啟動代理！</translation>
    </message>
    <message>
        <source>Line is expired!</source>
        <translation>線路已過期！</translation>
    </message>
    <message>
        <source>Number of static residential proxies:</source>
        <translation>靜態住宅代理數量：</translation>
    </message>
    <message>
        <source>Expiring soon:</source>
        <translation>即將到期：</translation>
    </message>
    <message>
        <source>My IP</source>
        <translation>我的IP</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>延遲</translation>
    </message>
    <message>
        <source>Country </source>
        <translation>國家 </translation>
    </message>
    <message>
        <source>Bind Port</source>
        <translation>綁定端口</translation>
    </message>
    <message>
        <source>Useable</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>Expire Time</source>
        <translation>到期時間</translation>
    </message>
    <message>
        <source>Days Remaining</source>
        <translation>剩餘天數</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在線</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 天</translation>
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
    <name>TodayListPage</name>
    <message>
        <source>This IP is already a favorite!</source>
        <translation>該IP已在收藏中！</translation>
    </message>
    <message>
        <source>Show Offline IP</source>
        <translation>顯示離線IP</translation>
    </message>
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
        <translation>國家 </translation>
    </message>
    <message>
        <source>State</source>
        <translation>州/省</translation>
    </message>
    <message>
        <source>city</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>運營商</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>郵編</translation>
    </message>
    <message>
        <source>Bind time</source>
        <translation>綁定時間</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Useable</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在線</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>狀態</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>檢測</translation>
    </message>
    <message>
        <source>Return IP</source>
        <translation>退回IP</translation>
    </message>
    <message>
        <source>The extracted IP can&apos;t be used? Click to apply for refund of IPs balance.</source>
        <translation>提取的IP無法使用？點擊申請退回IP餘額。</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>申請</translation>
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
    <name>ZQCombox3</name>
    <message>
        <source>random</source>
        <translation>隨機</translation>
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
        <translation>清除瀏覽器緩存失敗</translation>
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
