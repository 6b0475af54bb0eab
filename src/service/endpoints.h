#pragma once

// Paths of the backend and engine API endpoints. The Controller keeps one member per
// path (filled from these at construction); the routing tables match keys against them.
namespace Api {

// Account host
inline constexpr char checkUpdate[] = "/api/check_update";
inline constexpr char config[] = "/api/config";
inline constexpr char login[] = "/api/login";
inline constexpr char autoLogin[] = "/api/auto_login";
inline constexpr char googleLoginStatus[] = "/api/google_login_status";
inline constexpr char verRegister[] = "/api/ver_register";
inline constexpr char registerAccount[] = "/api/register";
inline constexpr char logout[] = "/api/logout";
inline constexpr char getCaptcha[] = "/api/getCaptcha";
inline constexpr char getIpBalance[] = "/api/get_ip_balance";
inline constexpr char getFlowBalance[] = "/api/get_flow_balance";
inline constexpr char getStaticLine[] = "/api/get_static_line";
inline constexpr char checkIp[] = "/api/check_ip";
inline constexpr char addCollectIp[] = "/api/add_collect_ip";
inline constexpr char delCollectIp[] = "/api/del_collect_ip";
inline constexpr char updateCollectIp[] = "/api/update_collect_ip";
inline constexpr char getTodayInfoV2[] = "/v2/get_today_info";
inline constexpr char getTodayInfo[] = "/api/get_today_info";
inline constexpr char fetchCollectIps[] = "/api/fetch_collect_ips";
inline constexpr char feedback[] = "/api/feedback";
inline constexpr char advert[] = "/api/advert";
inline constexpr char getPartnerInfo[] = "/api/get_partner_info";
inline constexpr char anchorLog[] = "/api/anchor_log";
inline constexpr char returnIp[] = "/api/return_ip";
inline constexpr char exchangeCdk[] = "/user/exchange_ent_cdk_to_ip";
inline constexpr char bulletin[] = "/api/bulletin";
inline constexpr char addTodayList[] = "/api/add_today_list";
inline constexpr char addTodayListBatch[] = "/api/add_today_list_batch";
// Held but never requested by this client: the first is unused, the second is handed
// to phones as the address of this computer's check.
inline constexpr char bulletinUpdate[] = "/api/bulletin_update";
inline constexpr char checkLocal[] = "/api/check_local";

// Catalogue host; the line-list path follows the host variant (SOCKS5 or HTTP lines)
inline constexpr char lineListSocks[] = "/v2/get_line_list";
inline constexpr char lineListHttp[] = "/i/get_line_list";
inline constexpr char getAsnList[] = "/v2/get_asn_list";
inline constexpr char getZipList[] = "/v2/get_zip_list";
inline constexpr char getAreaList[] = "/v2/get_area_list";
inline constexpr char snIsExist[] = "/i/sn_is_exist";

// Local engine API (plain HTTP)
inline constexpr char setPortSession[] = "/api/set_port_session";
inline constexpr char batchSetPortSession[] = "/api/batch_set_port_session";
inline constexpr char setStaticPortSession[] = "/api/set_static_port_session";
inline constexpr char freedProxyPort[] = "/api/freed_proxy_port";
inline constexpr char freePort[] = "/api/free_port";
inline constexpr char delPortSession[] = "/api/del_port_session";
inline constexpr char getServerStatus[] = "/api/get_server_status";
inline constexpr char resetPort[] = "/api/reset_port";
inline constexpr char checkPortStatus[] = "/api/check_port_status";
inline constexpr char createUseragent[] = "/api/create_useragent";
inline constexpr char refreshUserIpBalance[] = "/api/refreshUserIpBalance";
// The extraction link, fetched by GET; its replies are not routed.
inline constexpr char batchGetIp[] = "/api/batch_get_ip";

} // namespace Api
