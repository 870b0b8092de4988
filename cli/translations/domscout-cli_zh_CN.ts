<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Cli</name>
    <message>
        <source>%1 needs a mode</source>
        <translation>%1 需要一个模式</translation>
    </message>
    <message>
        <source>unknown mode &apos;%1&apos; (single, random, sequential, dict, words)</source>
        <translation>未知的模式“%1”（可用 single、random、sequential、dict、words）</translation>
    </message>
    <message>
        <source>%1 needs a file or -</source>
        <translation>%1 需要一个文件或 -</translation>
    </message>
    <message>
        <source>%1 needs a file</source>
        <translation>%1 需要一个文件</translation>
    </message>
    <message>
        <source>%1 needs a kind</source>
        <translation>%1 需要一个字符种类</translation>
    </message>
    <message>
        <source>unknown character kind &apos;%1&apos; (letters, digits, alnum, custom:CHARS)</source>
        <translation>未知的字符种类“%1”（可用 letters、digits、alnum、custom:字符）</translation>
    </message>
    <message>
        <source>%1 needs a number from 0 to %2</source>
        <translation>%1 需要 0 到 %2 之间的数字</translation>
    </message>
    <message>
        <source>%1 needs a text</source>
        <translation>%1 需要一段文字</translation>
    </message>
    <message>
        <source>%1 needs a list of extensions</source>
        <translation>%1 需要一个后缀列表</translation>
    </message>
    <message>
        <source>--ext needs at least one extension</source>
        <translation>--ext 至少需要一个后缀</translation>
    </message>
    <message>
        <source>unknown extension &apos;%1&apos;</source>
        <translation>未知的后缀“%1”</translation>
    </message>
    <message>
        <source>%1 needs a number from 1 to 1000</source>
        <translation>%1 需要 1 到 1000 之间的数字</translation>
    </message>
    <message>
        <source>--shard needs i/n with n from 1 to 1000000 and i from 0 to n-1</source>
        <translation>--shard 需要 i/n 的形式，n 为 1 到 1000000，i 为 0 到 n-1</translation>
    </message>
    <message>
        <source>%1 needs a method</source>
        <translation>%1 需要一种查询方式</translation>
    </message>
    <message>
        <source>unknown method &apos;%1&apos; (auto, rdap, whois)</source>
        <translation>未知的查询方式“%1”（可用 auto、rdap、whois）</translation>
    </message>
    <message>
        <source>%1 needs a format</source>
        <translation>%1 需要一种格式</translation>
    </message>
    <message>
        <source>unknown format &apos;%1&apos; (jsonl, csv, text)</source>
        <translation>未知的格式“%1”（可用 jsonl、csv、text）</translation>
    </message>
    <message>
        <source>%1 needs a folder</source>
        <translation>%1 需要一个文件夹</translation>
    </message>
    <message>
        <source>%1 needs a number of days, 0 to 3650</source>
        <translation>%1 需要 0 到 3650 之间的天数</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>未知的选项“%1”</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 不接受值</translation>
    </message>
    <message>
        <source>--resume goes on with the state file&apos;s run and --fresh starts over: give one of them</source>
        <translation>--resume 继续状态文件中的搜索，--fresh 重新开始：请只给出其中一个</translation>
    </message>
    <message>
        <source>--resume takes its rules from the state file: give no NAMEs, --mode, --dict or --words</source>
        <translation>--resume 沿用状态文件中的规则：请不要再给出域名、--mode、--dict 或 --words</translation>
    </message>
    <message>
        <source>nothing to check: give NAMEs, --dict FILE, --words FILE or --mode</source>
        <translation>没有要查询的内容：请给出域名、--dict 文件、--words 文件或 --mode</translation>
    </message>
    <message>
        <source>--mode single needs at least one NAME</source>
        <translation>--mode single 至少需要一个域名</translation>
    </message>
    <message>
        <source>--mode dict needs --dict FILE</source>
        <translation>--mode dict 需要 --dict 文件</translation>
    </message>
    <message>
        <source>--mode words needs --words FILE or NAMEs</source>
        <translation>--mode words 需要 --words 文件或域名</translation>
    </message>
    <message>
        <source>NAMEs are only for --mode single or words</source>
        <translation>只有 --mode single 或 words 才能给出域名</translation>
    </message>
    <message>
        <source>%1 (see domscout-cli pinyin --help)</source>
        <translation>%1（参见 domscout-cli pinyin --help）</translation>
    </message>
    <message>
        <source>--separator needs a text (&quot;&quot; for none)</source>
        <translation>--separator 需要一段文字（&quot;&quot; 表示不用分隔）</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 需要一个值</translation>
    </message>
    <message>
        <source>cannot write standard output: %1</source>
        <translation>无法写入标准输出：%1</translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>未给出原因</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1，%2</translation>
    </message>
    <message>
        <source>%1, ...</source>
        <translation>%1 等</translation>
    </message>
    <message>
        <source>%1 name is undecided: %2</source>
        <translation>%1 个域名未能确定：%2</translation>
    </message>
    <message>
        <source>%1 names are undecided: %2</source>
        <translation>%1 个域名未能确定：%2</translation>
    </message>
    <message>
        <source>cannot read standard input: %1</source>
        <translation>无法读取标准输入：%1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>standard output was closed</source>
        <translation>标准输出已关闭</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>已中断</translation>
    </message>
    <message>
        <source>%1; no state is kept (--state none), so the run cannot be resumed</source>
        <translation>%1；未保存状态（--state none），因此无法继续这次搜索</translation>
    </message>
    <message>
        <source>%1; the run&apos;s state is in %2; go on with: %3</source>
        <translation>%1；搜索状态保存在 %2；继续搜索请用：%3</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>无法锁定 %1：%2</translation>
    </message>
    <message>
        <source>the run state %1 is in use by process %2 (another run in this data folder); wait for it to end, or give this run its own --state FILE</source>
        <translation>搜索状态 %1 正被进程 %2 使用（此数据文件夹中的另一次搜索）；请等它结束，或用 --state 文件为这次搜索另指定状态文件</translation>
    </message>
    <message>
        <source>an unfinished run&apos;s state is in %1: go on with it with --resume, or start over with --fresh</source>
        <translation>%1 中保存着一次未完成搜索的状态：用 --resume 继续，或用 --fresh 重新开始</translation>
    </message>
    <message>
        <source>cannot resume from %1: %2 (the file is left as it is)</source>
        <translation>无法从 %1 继续：%2（文件保持原样）</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>标准输出</translation>
    </message>
    <message>
        <source>cannot set up signal handling</source>
        <translation>无法设置信号处理</translation>
    </message>
    <message>
        <source>cannot write %1: %2 (the run stops; --resume goes on from its last state)</source>
        <translation>无法写入 %1：%2（搜索停止；--resume 可从最后保存的状态继续）</translation>
    </message>
    <message>
        <source>cannot write %1: %2 (the run stops)</source>
        <translation>无法写入 %1：%2（搜索停止）</translation>
    </message>
    <message>
        <source>skipped %1 names no registry can hold</source>
        <translation>跳过了 %1 个没有注册局能够受理的域名</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>standard output was closed before the run began; nothing was checked</source>
        <translation>搜索开始前标准输出已关闭；没有查询任何域名</translation>
    </message>
    <message>
        <source>whois.ini: %1 (left out)</source>
        <translation>whois.ini：%1（已忽略）</translation>
    </message>
    <message>
        <source>only %1 worker: the open-file limit (ulimit -n) is %2</source>
        <translation>只能使用 %1 个线程：打开文件数上限（ulimit -n）为 %2</translation>
    </message>
    <message>
        <source>only %1 workers: the open-file limit (ulimit -n) is %2</source>
        <translation>只能使用 %1 个线程：打开文件数上限（ulimit -n）为 %2</translation>
    </message>
    <message>
        <source>%1 (see domscout-cli zone --help)</source>
        <translation>%1（参见 domscout-cli zone --help）</translation>
    </message>
    <message>
        <source>--format needs jsonl, csv or text</source>
        <translation>--format 需要 jsonl、csv 或 text</translation>
    </message>
    <message>
        <source>--ext needs an extension</source>
        <translation>--ext 需要一个后缀</translation>
    </message>
    <message>
        <source>one zone file at a time</source>
        <translation>一次只能导入一个区域文件</translation>
    </message>
    <message>
        <source>import or list?</source>
        <translation>要 import 还是 list？</translation>
    </message>
    <message>
        <source>unknown action &apos;%1&apos;</source>
        <translation>未知的操作“%1”</translation>
    </message>
    <message>
        <source>import needs FILE and --ext EXT</source>
        <translation>import 需要文件和 --ext 后缀</translation>
    </message>
    <message>
        <source>importing the zone: %1 %</source>
        <translation>正在导入区域文件：%1 %</translation>
    </message>
    <message>
        <source>%1 broken records skipped</source>
        <translation>跳过了 %1 条损坏的记录</translation>
    </message>
    <message>
        <source>%1 (see --help)</source>
        <translation>%1（参见 --help）</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>%1 down, next probe in %2</source>
        <translation>%1 不可用，%2后再次探测</translation>
    </message>
    <message>
        <source>%1 down</source>
        <translation>%1 不可用</translation>
    </message>
    <message>
        <source>%1 more down</source>
        <translation>另有 %1 个不可用</translation>
    </message>
    <message>
        <source>%1 registry throttled</source>
        <translation>%1 个注册局限速中</translation>
    </message>
    <message>
        <source>%1 registries throttled</source>
        <translation>%1 个注册局限速中</translation>
    </message>
    <message>
        <source>%1 registry failing</source>
        <translation>%1 个注册局连续出错</translation>
    </message>
    <message>
        <source>%1 registries failing</source>
        <translation>%1 个注册局连续出错</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1；%2</translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <translation>等待中：%1</translation>
    </message>
</context>
</TS>
