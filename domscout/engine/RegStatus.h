#pragma once

#include <string>

// The outcome of one check; it travels as its status text (GBK bytes).
enum class RegStatus { Registered, Unregistered, Unknown };

// "已被注册", "未被注册", "whois服务器设置错误".
const std::string &StatusTextOf(RegStatus status);

// True for a status text that files the name among the free ones: it
// contains the character 未.
bool IsFreeStatusText(const std::string &statusText);
