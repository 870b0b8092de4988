<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TForm_Main</name>
    <message>
        <source>Whois服务器地址：</source>
        <translation>Whois server:</translation>
    </message>
    <message>
        <source>域名名称：</source>
        <translation>Domain name:</translation>
    </message>
    <message>
        <source>详细信息：</source>
        <translation>Details:</translation>
    </message>
    <message>
        <source>尝试获取指定域名信息</source>
        <translation>Look up the domain</translation>
    </message>
    <message>
        <source>请输入whois服务器的地址！</source>
        <translation>Please enter the whois server&apos;s address!</translation>
    </message>
    <message>
        <source>请输入要查询的域名的名称！</source>
        <translation>Please enter the domain name to look up!</translation>
    </message>
    <message>
        <source>这个名称不能用作国际化域名：%1</source>
        <translation>This name cannot be an internationalized domain name: %1</translation>
    </message>
    <message>
        <source>whois服务器连接超时或者连接失败！</source>
        <translation>The whois server timed out or the connection failed!</translation>
    </message>
    <message>
        <source>回答超过 %1 MB，只显示了前面的部分！</source>
        <translation>The answer is over %1 MB; only its beginning is shown!</translation>
    </message>
    <message>
        <source>域名信息获取成功！</source>
        <translation>Domain information received!</translation>
    </message>
</context>
</TS>
