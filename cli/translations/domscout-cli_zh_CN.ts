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
    <message>
        <source>usage: domscout-cli zone import FILE --ext EXT [--zone-dir DIR | --data-dir DIR] [-q]
       domscout-cli zone list [--zone-dir DIR | --data-dir DIR]
The options may also stand before &apos;zone&apos;; --format and -j are accepted there and do nothing here.
Zone files (DNS master-file text, gzip-compressed or plain, as ICANN&apos;s CZDS serves them) list every
registered name of an extension. &apos;import&apos; turns one into the index a search looks names up in;
the previous index stays until the new one is complete. &apos;list&apos; shows each index with its zone&apos;s
serial and age. Indexes live in --zone-dir, by default the data folder&apos;s zones/. On a terminal
the import shows how far it is on standard error.
</source>
        <translation>用法：domscout-cli zone import FILE --ext EXT [--zone-dir DIR | --data-dir DIR] [-q]
      domscout-cli zone list [--zone-dir DIR | --data-dir DIR]
这些选项也可以写在 &apos;zone&apos; 之前；--format 和 -j 可以写但在这里不起作用。
区域文件（DNS 主文件文本，gzip 压缩或不压缩，即 ICANN 的 CZDS 所提供的）列出一个后缀的
全部已注册名称。&apos;import&apos; 把它转成搜索时查找名称用的索引；新索引完成之前旧索引照常使用。
&apos;list&apos; 显示每个索引及其区域的序列号和距今多久。索引存放在 --zone-dir 中，默认为数据文件夹中的
zones/。在终端上，导入时在标准错误上显示进度。
</translation>
    </message>
    <message>
        <source>%1h%2m%3s</source>
        <translation>%1小时%2分%3秒</translation>
    </message>
    <message>
        <source>%1m%2s</source>
        <translation>%1分%2秒</translation>
    </message>
    <message>
        <source>%1/s</source>
        <translation>%1 个/秒</translation>
    </message>
    <message>
        <source>ETA %1</source>
        <translation>剩余 %1</translation>
    </message>
    <message>
        <source>healthy</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>throttled</source>
        <translation>限速</translation>
    </message>
    <message>
        <source>failing</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>down</source>
        <translation>无法连接</translation>
    </message>
    <message>
        <source>registry</source>
        <translation>注册局</translation>
    </message>
    <message>
        <source>server</source>
        <translation>服务器</translation>
    </message>
    <message>
        <source>state</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>answers</source>
        <translation>已应答</translation>
    </message>
    <message>
        <source>undecided</source>
        <translation>未决</translation>
    </message>
    <message>
        <source>pace</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>problem</source>
        <translation>问题</translation>
    </message>
    <message>
        <source>--state and --resume=FILE name different files</source>
        <translation>--state 与 --resume=FILE 指定了不同的文件</translation>
    </message>
    <message>
        <source>the run in %1 writes %2 to %3, and --resume goes on the same way: give no other --format or --output</source>
        <translation>%1 中的运行把 %2 写入 %3，--resume 照样继续：请不要另给 --format 或 --output</translation>
    </message>
    <message>
        <source>%1 is not a regular file: give the run&apos;s state another --state FILE</source>
        <translation>%1 不是普通文件：请用 --state 为运行状态另指定文件</translation>
    </message>
    <message>
        <source>%1 is not a domscout run state and is left as it is: give the run&apos;s state another --state FILE</source>
        <translation>%1 不是 domscout 的运行状态文件，保持原样：请用 --state 为运行状态另指定文件</translation>
    </message>
    <message>
        <source>cannot resume from %1: its output %2: %3 (both are left as they are)</source>
        <translation>无法从 %1 继续：其输出文件 %2：%3（两个文件都保持原样）</translation>
    </message>
    <message>
        <source>cannot resume from %1: %2: %3 (the file is left as it is)</source>
        <translation>无法从 %1 继续：%2：%3（文件保持原样）</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>是符号链接</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>it holds less than the run had written (%1 of %2 bytes)</source>
        <translation>比运行已写入的内容短（%1 字节，应有 %2 字节）</translation>
    </message>
    <message>
        <source>no such folder: %1</source>
        <translation>没有这个文件夹：%1</translation>
    </message>
    <message>
        <source>%1 (default: %2)</source>
        <translation>%1（默认：%2）</translation>
    </message>
    <message>
        <source>single|random|sequential|dict|words</source>
        <translation>single|random|sequential|dict|words</translation>
    </message>
    <message>
        <source>single with NAMEs,
dict with --dict, words with --words</source>
        <translation>有 NAME 时为 single，
有 --dict 时为 dict，有 --words 时为 words</translation>
    </message>
    <message>
        <source>dictionary, one label per line (&apos;-&apos; reads standard input)</source>
        <translation>词库文件，每行一个名称（&apos;-&apos; 读取标准输入）</translation>
    </message>
    <message>
        <source>word list file, one word per line (blank lines dropped)</source>
        <translation>单词列表文件，每行一个单词（空行略过）</translation>
    </message>
    <message>
        <source>letters|digits|alnum|custom:CHARS for random and sequential</source>
        <translation>letters|digits|alnum|custom:CHARS，用于 random 和 sequential</translation>
    </message>
    <message>
        <source>letters</source>
        <translation>letters</translation>
    </message>
    <message>
        <source>length of generated names, 0 to 60</source>
        <translation>生成的名称的长度，0 到 60</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>text before every name</source>
        <translation>加在每个名称前面的文字</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>text after every name</source>
        <translation>加在每个名称后面的文字</translation>
    </message>
    <message>
        <source>repeat count of the name&apos;s body</source>
        <translation>名称主体的重复次数</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>comma-separated extensions</source>
        <translation>以逗号分隔的后缀</translation>
    </message>
    <message>
        <source>com</source>
        <translation>com</translation>
    </message>
    <message>
        <source>worker threads, 1 to 1000</source>
        <translation>工作线程数，1 到 1000</translation>
    </message>
    <message>
        <source>the settings&apos; ThreadCount</source>
        <translation>设置中的 ThreadCount</translation>
    </message>
    <message>
        <source>decide names that resolve in DNS as taken</source>
        <translation>能在 DNS 中解析的名称判为已注册</translation>
    </message>
    <message>
        <source>the settings&apos; FastCheck</source>
        <translation>设置中的 FastCheck</translation>
    </message>
    <message>
        <source>auto|rdap|whois</source>
        <translation>auto|rdap|whois</translation>
    </message>
    <message>
        <source>auto: as whois.ini says, RDAP first where there is a service</source>
        <translation>auto：按 whois.ini，有 RDAP 服务的先用 RDAP</translation>
    </message>
    <message>
        <source>take only the I-th of N disjoint parts of the names, I from 0</source>
        <translation>只查名称分成的 N 个互不相交部分中的第 I 个，I 从 0 起</translation>
    </message>
    <message>
        <source>0/1</source>
        <translation>0/1</translation>
    </message>
    <message>
        <source>where the run keeps its state, every 3 s and when stopped</source>
        <translation>运行保存状态的文件，每 3 秒及停止时写入</translation>
    </message>
    <message>
        <source>the data
folder&apos;s domscout-cli.state.json, or .state.I-of-N.json for a shard</source>
        <translation>数据文件夹中的
domscout-cli.state.json，分片时为 .state.I-of-N.json</translation>
    </message>
    <message>
        <source>go on with the run in the state file (FILE, else as --state says): its rules,
its output file and format; other flags as given</source>
        <translation>继续状态文件（FILE，否则按 --state）中的运行：按其规则、输出文件和
格式；其他选项照所给</translation>
    </message>
    <message>
        <source>start anew although the state file holds an unfinished run (its state is
replaced); without it such a run is refused</source>
        <translation>状态文件中有未完成的运行时也重新开始（其状态被替换）；
不加此选项时拒绝这样的运行</translation>
    </message>
    <message>
        <source>jsonl|csv|text</source>
        <translation>jsonl|csv|text</translation>
    </message>
    <message>
        <source>text on a terminal, jsonl otherwise</source>
        <translation>终端上为 text，否则为 jsonl</translation>
    </message>
    <message>
        <source>write the records to FILE, a regular file, emptied first; a resumed run
cuts it back to its last state and appends, so that each name is written once
even after a kill</source>
        <translation>把记录写入 FILE（须为普通文件，先清空）；继续时先把它截回上次保存状态时的
长度再追加，因此即使进程被强行终止，每个名称也只写一次</translation>
    </message>
    <message>
        <source>folder of whois.ini and domscout.ini, which must exist</source>
        <translation>whois.ini 和 domscout.ini 所在的文件夹，须已存在</translation>
    </message>
    <message>
        <source>$DOMSCOUT_HOME,
the program&apos;s folder when writable, else $XDG_CONFIG_HOME/domscout</source>
        <translation>$DOMSCOUT_HOME，
其次是可写的程序文件夹，否则为 $XDG_CONFIG_HOME/domscout</translation>
    </message>
    <message>
        <source>zone indexes: a name found in its extension&apos;s index is taken without a query
</source>
        <translation>区域索引：在其后缀的索引中找到的名称不经查询即判为已注册
</translation>
    </message>
    <message>
        <source>the data folder&apos;s zones/; see &apos;domscout-cli zone --help&apos;</source>
        <translation>数据文件夹中的 zones/；参见 &apos;domscout-cli zone --help&apos;</translation>
    </message>
    <message>
        <source>use an index only while its zone is at most D days old</source>
        <translation>只在区域文件不超过 D 天时使用其索引</translation>
    </message>
    <message>
        <source>the settings&apos;
[Zone] MaxAgeDays, 7</source>
        <translation>设置中的
[Zone] MaxAgeDays，7</translation>
    </message>
    <message>
        <source>use no zone index</source>
        <translation>不使用区域索引</translation>
    </message>
    <message>
        <source>at the end, write each registry&apos;s figures (state, answers, throttled, failures,
undecided, gap) to FILE as JSON</source>
        <translation>结束时把每个注册局的数据（state、answers、throttled、failures、
undecided、gap）以 JSON 写入 FILE</translation>
    </message>
    <message>
        <source>no progress and no registry summary on standard error</source>
        <translation>标准错误上不显示进度和注册局汇总</translation>
    </message>
    <message>
        <source>this text</source>
        <translation>本说明</translation>
    </message>
    <message>
        <source>the program&apos;s version and those of Qt, libcurl and libidn2</source>
        <translation>程序的版本以及 Qt、libcurl 和 libidn2 的版本</translation>
    </message>
    <message>
        <source>usage: domscout-cli [options] [NAME...]
       domscout-cli [options] zone import FILE --ext EXT | zone list
       domscout-cli pinyin [--separator S] [--initials] [TEXT...|-]
Checks which domain names are still free and writes one record per decided name.
Options may stand before or after the subcommands &apos;zone&apos; and &apos;pinyin&apos;; to check a name that
is a subcommand&apos;s word, give it after &apos;--&apos;.
</source>
        <translation>用法：domscout-cli [选项] [NAME...]
      domscout-cli [选项] zone import FILE --ext EXT | zone list
      domscout-cli pinyin [--separator S] [--initials] [TEXT...|-]
查询哪些域名仍可注册，每确定一个名称写出一条记录。
选项可以写在子命令 &apos;zone&apos; 和 &apos;pinyin&apos; 之前或之后；要查询的名称恰好是子命令的词时，
请把它写在 &apos;--&apos; 之后。
</translation>
    </message>
    <message>
        <source>&apos;pinyin&apos; writes the pinyin of each TEXT (or of each line of standard input) on a line of its
own, as the batch window does: --separator S between syllables (default: none), --initials for
the first letters only; see &apos;domscout-cli pinyin --help&apos;.

Records carry name, ext, verdict (free, taken or unknown), reason, expiry, method, server,
checked_at, unicode (an IDN&apos;s Unicode form, else empty) and reason_code (the reason as a fixed
word: timeout, throttled, ...; empty for a plain verdict).

Exit codes:
  0  the run ended with every name decided
  1  failed (a file could not be read or written)
  2  usage: a wrong flag, value or data folder, or the state file is in use or holds an unfinished run
  3  interrupted (SIGINT, SIGTERM or standard output closed); --resume goes on
  4  the run ended but some names are undecided (standard error says how many and why)
</source>
        <translation>&apos;pinyin&apos; 把每个 TEXT（或标准输入的每一行）的拼音写成单独的一行，与批量转换窗口相同：
用 --separator S 分隔音节（默认：不分隔），用 --initials 只取首字母；
参见 &apos;domscout-cli pinyin --help&apos;。

记录包含 name、ext、verdict（free、taken 或 unknown）、reason、expiry、method、server、
checked_at、unicode（IDN 的 Unicode 形式，其他名称为空）和 reason_code（原因的固定代码：
timeout、throttled 等；单纯的结论为空）。

退出码：
  0  运行结束，每个名称都已确定
  1  失败（有文件无法读取或写入）
  2  用法错误：选项、取值或数据文件夹有误，或者状态文件正被使用或含有未完成的运行
  3  被中断（SIGINT、SIGTERM 或标准输出被关闭）；--resume 可以继续
  4  运行结束，但有名称未能确定（标准错误上说明数量和原因）
</translation>
    </message>
    <message>
        <source>usage: domscout-cli pinyin [--separator S] [--initials] [TEXT...|-]
Writes the pinyin of each TEXT on a line of its own; with &apos;-&apos; or no TEXT, of each line of standard
input (UTF-8, or GBK where a line is not UTF-8). Known words are read as words (长城 changcheng),
other characters by their most common reading: take the result as a suggestion. Characters
without a spelling are dropped, so a line of them gives an empty line.
</source>
        <translation>用法：domscout-cli pinyin [--separator S] [--initials] [TEXT...|-]
把每个 TEXT 的拼音写成单独的一行；给出 &apos;-&apos; 或没有 TEXT 时，转换标准输入的每一行（UTF-8，
不是 UTF-8 的行按 GBK）。已知的词按词读（长城 changcheng），其他字按最常见的读音：
结果仅供参考。没有拼音的字被略去，因此只含这种字的行得到一个空行。
</translation>
    </message>
    <message>
        <source>The options of a search (--data-dir, --format, -j, -q) may stand here too and do nothing.

Exit codes: 0 done, 1 standard output could not be written, 2 usage.
</source>
        <translation>搜索的选项（--data-dir、--format、-j、-q）也可以写在这里，但不起作用。

退出码：0 完成，1 无法写入标准输出，2 用法错误。
</translation>
    </message>
    <message>
        <source>what stands between syllables</source>
        <translation>音节之间的分隔</translation>
    </message>
    <message>
        <source>nothing, as the batch window</source>
        <translation>不分隔，与批量转换窗口相同</translation>
    </message>
    <message>
        <source>only the first letter of each syllable</source>
        <translation>每个音节只取首字母</translation>
    </message>
    <message>
        <source>the zone&apos;s extension</source>
        <translation>区域文件的后缀</translation>
    </message>
    <message>
        <source>the indexes&apos; folder</source>
        <translation>索引所在的文件夹</translation>
    </message>
    <message>
        <source>the data folder&apos;s zones/</source>
        <translation>数据文件夹中的 zones/</translation>
    </message>
    <message>
        <source>the data folder, which must exist</source>
        <translation>数据文件夹，须已存在</translation>
    </message>
    <message>
        <source>no progress</source>
        <translation>不显示进度</translation>
    </message>
</context>
</TS>
