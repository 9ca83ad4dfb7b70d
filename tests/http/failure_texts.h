#pragma once
// The request's failure texts as the bytes a caller receives (GBK), for the tests that expect them.

#include <string>

namespace tovalen::http {

inline const std::string SendFailed = "711 \xB7\xA2\xCB\xCD\xC7\xEB\xC7\xF3\xCA\xA7\xB0\xDC!"; // 711 发送请求失败!
inline const std::string NoResponse = "712 \xB7\xFE\xCE\xF1\xC6\xF7\xCE\xB4\xCF\xEC\xD3\xA6!"; // 712 服务器未响应!
inline const std::string ReadFailed = "713 \xB6\xC1\xC8\xA1\xCA\xFD\xBE\xDD\xCA\xA7\xB0\xDC!"; // 713 读取数据失败!

} // namespace tovalen::http
