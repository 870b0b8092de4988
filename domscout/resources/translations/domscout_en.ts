<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>RegistryWaits</name>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 不可用，%2后再次探测</source>
        <translation>%1 down, next probe in %2</translation>
    </message>
    <message>
        <source>%1 不可用</source>
        <translation>%1 down</translation>
    </message>
    <message>
        <source>%1 的线路未通过验证</source>
        <translation>%1 route broken</translation>
    </message>
    <message>
        <source>%1 连续出错</source>
        <translation>%1 failing</translation>
    </message>
    <message>
        <source>%1 限速中</source>
        <translation>%1 throttled</translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>另有 %1 个注册局</source>
        <translation>%1 more</translation>
    </message>
    <message>
        <source>等待中：%1</source>
        <translation>waiting: %1</translation>
    </message>
</context>
<context>
    <name>AtomicFile</name>
    <message>
        <source>没有写入权限</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>只读的文件系统</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>file name too long</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>folder does not exist</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>file does not exist</translation>
    </message>
    <message>
        <source>没有读取权限</source>
        <translation>no permission to read</translation>
    </message>
    <message>
        <source>目标不是普通文件</source>
        <translation>target is not a regular file</translation>
    </message>
    <message>
        <source>目标是符号链接</source>
        <translation>target is a symbolic link</translation>
    </message>
</context>
<context>
    <name>DictionaryFile</name>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>文件太大（%1 MB），最多可读 %2 MB</source>
        <translation>file too large (%1 MB); at most %2 MB can be read</translation>
    </message>
    <message>
        <source>这是 UTF-16 文本，请另存为 UTF-8 或 GBK 文本</source>
        <translation>this is UTF-16 text; save it as UTF-8 or GBK text</translation>
    </message>
    <message>
        <source>不是文本文件（第 %1 行含有 NUL 字节）</source>
        <translation>not a text file (line %1 holds a NUL byte)</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>OpenAddress</name>
    <message>
        <source>      无法启动浏览器打开：%1      </source>
        <translation>      Could not start the browser to open: %1      </translation>
    </message>
    <message>
        <source>（无效的地址）</source>
        <translation>(invalid address)</translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ResultListModel</name>
    <message>
        <source>域名名称</source>
        <translation>Domain name</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>注册域名向导</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>扩展功能</source>
        <translation>More actions</translation>
    </message>
    <message>
        <source>失效日期</source>
        <translation>Expiry date</translation>
    </message>
    <message>
        <source>打开网站浏览</source>
        <translation>Open website</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>查询次数</source>
        <translation>Tries</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>双击进行注册</source>
        <translation>Double-click</translation>
    </message>
    <message>
        <source>右键菜单扩展功能</source>
        <translation>Right-click for more</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>双击打开网站</source>
        <translation>Double-click to open the website</translation>
    </message>
</context>
<context>
    <name>ResultStore</name>
    <message>
        <source>（已经检查域名 %1 的注册情况...）</source>
        <translation>(Checked the registration of %1...)</translation>
    </message>
    <message>
        <source>还没有被注册的域名列表 【共 %1 个】</source>
        <translation>Free domain names [%1 in all]</translation>
    </message>
    <message>
        <source>搜索到未注册域名 %1 个</source>
        <translation>%1 free domain names found</translation>
    </message>
    <message>
        <source>已经被注册的域名列表 【共 %1 个】</source>
        <translation>Registered domain names [%1 in all]</translation>
    </message>
    <message>
        <source> %1 个已隐藏</source>
        <translation> %1 hidden</translation>
    </message>
    <message>
        <source>未能确定 【共 %1 个】</source>
        <translation>Undecided [%1 in all]</translation>
    </message>
    <message>
        <source>（正在准备搜索进程，请稍候...）</source>
        <translation>(Preparing the search, please wait...)</translation>
    </message>
    <message>
        <source>还没有被注册的域名列表 【共 0 个】</source>
        <translation>Free domain names [0 in all]</translation>
    </message>
    <message>
        <source>已经被注册的域名列表 【共 0 个】</source>
        <translation>Registered domain names [0 in all]</translation>
    </message>
    <message>
        <source>未能确定 【共 0 个】</source>
        <translation>Undecided [0 in all]</translation>
    </message>
</context>
<context>
    <name>RunConfig</name>
    <message>
        <source>       词库文件还没有设置！       </source>
        <translation>       No dictionary file has been chosen!       </translation>
    </message>
    <message>
        <source>       词库文件不存在！       </source>
        <translation>       The dictionary file does not exist!       </translation>
    </message>
    <message>
        <source>       单词列表为空，请先输入要搜索的单词，再进行操作！       </source>
        <translation>       The word list is empty. Please enter the words to search first!       </translation>
    </message>
    <message>
        <source>       请先输入要查询的域名详细名称，再进行操作！       </source>
        <translation>       Please enter the full name of the domain to check first!       </translation>
    </message>
    <message>
        <source>       请先输入要自定义的字符列表，再进行操作！       </source>
        <translation>       Please enter your own character list first!       </translation>
    </message>
</context>
<context>
    <name>RunProgress</name>
    <message>
        <source>%1小时%2分</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1分%2秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>已查 </source>
        <translation>Checked </translation>
    </message>
    <message>
        <source> · %1 个/秒</source>
        <translation> · %1 names/s</translation>
    </message>
    <message>
        <source> · 剩余 </source>
        <translation> · left </translation>
    </message>
</context>
<context>
    <name>RunState</name>
    <message>
        <source>文件已损坏或不是搜索进度文件</source>
        <translation>the file is broken or is not a search state file</translation>
    </message>
    <message>
        <source>文件来自其他版本的程序（格式 %1）</source>
        <translation>the file comes from another version of the program (format %1)</translation>
    </message>
    <message>
        <source>文件中的搜索规则不完整</source>
        <translation>the search rules in the file are incomplete</translation>
    </message>
    <message>
        <source>文件中的未完成名称不完整</source>
        <translation>the undecided names in the file are incomplete</translation>
    </message>
    <message>
        <source>无法打开文件</source>
        <translation>cannot open the file</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>缺少已抽取名称的记录文件</source>
        <translation type="vanished">the file of drawn names is missing</translation>
    </message>
    <message>
        <source>是符号链接，不予读取</source>
        <translation>is a symbolic link and is not read</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>已抽取名称的记录文件%1</source>
        <translation>the file of drawn names: %1</translation>
    </message>
    <message>
        <source>已抽取名称的记录文件不属于这次搜索</source>
        <translation>the file of drawn names belongs to another search</translation>
    </message>
    <message>
        <source>已抽取名称的记录文件不完整或已损坏</source>
        <translation>the file of drawn names is incomplete or broken</translation>
    </message>
    <message>
        <source>文件中的进度数字无效</source>
        <translation>the progress figures in the file are invalid</translation>
    </message>
    <message>
        <source>文件中有无效的未完成名称</source>
        <translation>the file holds invalid undecided names</translation>
    </message>
    <message>
        <source>文件中的输出文件信息无效</source>
        <translation>the file holds an invalid output file</translation>
    </message>
    <message>
        <source>文件中的词库校验信息无效</source>
        <translation>the file holds an invalid dictionary fingerprint</translation>
    </message>
    <message>
        <source>文件中没有词库的校验信息（旧版本程序所写），无法确认词库未变；请重新开始搜索</source>
        <translation>the file holds no fingerprint of its dictionary (an older version wrote it), so an unchanged dictionary cannot be made sure of; start the search over</translation>
    </message>
    <message>
        <source>该文件不是本程序建立的锁文件，不予改动</source>
        <translation>the file is not a lock file this program made; it is left as it is</translation>
    </message>
    <message>
        <source>是符号链接，不予使用</source>
        <translation>it is a symbolic link, which is not used</translation>
    </message>
</context>
<context>
    <name>SearchControl</name>
    <message>
        <source>[%1] whois_%2 没有设置服务器</source>
        <translation>[%1] whois_%2 names no server</translation>
    </message>
    <message>
        <source>[%1] %2 应为 %3 到 %4 之间的整数</source>
        <translation>[%1] %2 must be a whole number from %3 to %4</translation>
    </message>
    <message>
        <source>[%1] whois_%2 不是有效的服务器地址</source>
        <translation>[%1] whois_%2 is not a valid server address</translation>
    </message>
    <message>
        <source>[%1] canary 不是有效的域名，改用默认的已注册域名</source>
        <translation>[%1] canary is not a valid domain name; the registry's own name is used instead</translation>
    </message>
    <message>
        <source>[%1] rdap 不是有效的地址</source>
        <translation>[%1] rdap is not a valid address</translation>
    </message>
    <message>
        <source>[%1] token_%2 没有设置</source>
        <translation>[%1] token_%2 is not set</translation>
    </message>
    <message>
        <source>（正在停止搜索进程，请稍候...）</source>
        <translation>(Stopping the search, please wait...)</translation>
    </message>
    <message>
        <source> · 等待 %1 限速…</source>
        <translation> · waiting for %1 rate limit…</translation>
    </message>
    <message>
        <source>（已经准备好，随时可以开始进行域名搜索了～）</source>
        <translation>(Ready. Start a domain name search at any time~)</translation>
    </message>
    <message>
        <source>单词列表太长，无法保存搜索进度；请改用词库文件</source>
        <translation>the word list is too long to keep the search progress; use a dictionary file instead</translation>
    </message>
    <message>
        <source>DNS：不存在的名称也能解析，已排除其地址</source>
        <translation>DNS: names that do not exist resolve too; their address is discounted</translation>
    </message>
    <message>
        <source>词库文件的内容与保存进度时不同，不能接着搜索</source>
        <translation>the dictionary file no longer holds what it held when the run was saved; the search cannot go on</translation>
    </message>
</context>
<context>
    <name>TDomscoutApplication</name>
    <message>
        <source>发生了未知错误。</source>
        <translation>An unknown error occurred.</translation>
    </message>
</context>
<context>
    <name>TForm_ApplicationOption</name>
    <message>
        <source>系统环境设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>搜索时的线程数目：</source>
        <translation>Threads used for searching:</translation>
    </message>
    <message>
        <source>（最多 %1 个，受系统可打开文件数的限制）</source>
        <translation>(at most %1, limited by the open files the system allows)</translation>
    </message>
    <message>
        <source>HTTP代理服务器设置</source>
        <translation>HTTP proxy server</translation>
    </message>
    <message>
        <source>使用代理：</source>
        <translation>Use proxy:</translation>
    </message>
    <message>
        <source>使用</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>不使用</source>
        <translation>Do not use</translation>
    </message>
    <message>
        <source>代理服务器：</source>
        <translation>Proxy server:</translation>
    </message>
    <message>
        <source>端口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>用户名：</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>搜索模式</source>
        <translation>Search mode</translation>
    </message>
    <message>
        <source>使用快速搜索模式</source>
        <translation>Use fast search mode</translation>
    </message>
    <message>
        <source>本模式有可能使得部分未注册的域名不能被发现，请在测试本模式后，才进行长期的开启。</source>
        <translation>This mode may miss some free domain names. Please try it before leaving it on for long.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>      线程数目不能为空，请填入适当的数字，例如:10。      </source>
        <translation>      The thread count cannot be empty. Please enter a suitable number, e.g. 10.      </translation>
    </message>
    <message>
        <source>      线程数必须为数字，请填入适当的数字，例如:10。      </source>
        <translation>      The thread count must be a number. Please enter a suitable number, e.g. 10.      </translation>
    </message>
    <message>
        <source>      服务器不能为空，请填入相应的地址名称。      </source>
        <translation>      The server cannot be empty. Please enter its address.      </translation>
    </message>
    <message>
        <source>      端口值不能为空，请填入相应的数值。      </source>
        <translation>      The port cannot be empty. Please enter its number.      </translation>
    </message>
    <message>
        <source>      端口值必须为数字，请填入相应的数值。      </source>
        <translation>      The port must be a number. Please enter its number.      </translation>
    </message>
    <message>
        <source>      设置值不能包含换行符或控制字符，请重新输入。      </source>
        <translation>      A setting cannot contain line breaks or control characters. Please enter it again.      </translation>
    </message>
    <message>
        <source>      无法保存设置文件：%1（%2）      </source>
        <translation>      Could not save the settings file: %1 (%2)      </translation>
    </message>
    <message>
        <source>      无法保存设置文件：%1      </source>
        <translation>      Could not save the settings file: %1      </translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Same as the system</translation>
    </message>
    <message>
        <source>（重新启动程序后生效）</source>
        <translation>(takes effect after a restart)</translation>
    </message>
    <message>
        <source>区域文件</source>
        <translation>Zone files</translation>
    </message>
    <message>
        <source>用区域文件直接判断已注册的域名，最长使用</source>
        <translation>Take names found in a zone file as registered, for zone files up to</translation>
    </message>
    <message>
        <source> 天</source>
        <translation> days</translation>
    </message>
    <message>
        <source>区域文件...</source>
        <translation>Zone files...</translation>
    </message>
</context>
<context>
    <name>TForm_BatchConvertPY</name>
    <message>
        <source>中文转换</source>
        <translation>Chinese conversion</translation>
    </message>
    <message>
        <source>批量转换中文到拼音</source>
        <translation>Convert Chinese to pinyin in bulk</translation>
    </message>
    <message>
        <source>输入的中文词组列表</source>
        <translation>Chinese words to convert</translation>
    </message>
    <message>
        <source>转换到拼音</source>
        <translation>Convert to pinyin</translation>
    </message>
    <message>
        <source>转换出的拼音列表</source>
        <translation>Pinyin</translation>
    </message>
    <message>
        <source>自动删除拼音间的空格</source>
        <translation>Remove the spaces between syllables</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>      要清空当前的拼音列表吗？      </source>
        <translation>      Clear the current pinyin list?      </translation>
    </message>
    <message>
        <source>     请先输入您要进行转换的中文词组列表。     </source>
        <translation>     Please enter the Chinese words to convert first.     </translation>
    </message>
    <message>
        <source>     您好，已经完成中文名称到汉语拼音的转换。     <byte value="xd"/><byte value="xd"/>     由于多音字的原因，本转换建议只作为参考使用。     </source>
        <translation>     The Chinese names have been converted to pinyin.     <byte value="xd"/><byte value="xd"/>     As some characters have several readings, take the result as a suggestion only.     </translation>
    </message>
</context>
<context>
    <name>TForm_CharList</name>
    <message>
        <source>域名 - 自定义字符列表</source>
        <translation>Domain names - own character list</translation>
    </message>
    <message>
        <source>自定义字符列表</source>
        <translation>Own character list</translation>
    </message>
    <message>
        <source>请填写你的字符列表，以便进行域名的自动生成：</source>
        <translation>Enter the characters from which names are generated:</translation>
    </message>
    <message>
        <source>请根据域名注册商的要求，填写合适的字符以便进行域名搜索，不被允许的字符将使得域名不能被有效的检查(空格将会被自动删除，请将你所希望被包含的字符一串的输入即可)。</source>
        <translation>Enter characters your registrar allows; names with characters it does not allow cannot be checked properly (blanks are removed; type the characters you want as one string).</translation>
    </message>
    <message>
        <source>插入数字列表</source>
        <translation>Insert digits</translation>
    </message>
    <message>
        <source>插入字母列表</source>
        <translation>Insert letters</translation>
    </message>
    <message>
        <source>域名预览列表：</source>
        <translation>Preview of names:</translation>
    </message>
    <message>
        <source>测试预览列表</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>以6位长度显示进行测试(前100个)</source>
        <translation>Shown with 6 characters (first 100)</translation>
    </message>
    <message>
        <source>        预览列表生成完毕。        </source>
        <translation>        The preview is ready.        </translation>
    </message>
    <message>
        <source>   自定义列表不能为空，请输入后再继续操作。   </source>
        <translation>   The character list cannot be empty. Please enter it first.   </translation>
    </message>
</context>
<context>
    <name>TForm_Export</name>
    <message>
        <source>导出列表</source>
        <translation>Export list</translation>
    </message>
    <message>
        <source>选择要导出的格式：</source>
        <translation>Choose the format to export:</translation>
    </message>
    <message>
        <source>域名详细信息列表格式</source>
        <translation>Detailed domain list</translation>
    </message>
    <message>
        <source>将包括域名的名称、日期等列表中显示的信息。</source>
        <translation>Includes the names, dates and the other columns shown in the list.</translation>
    </message>
    <message>
        <source>域名单词库格式</source>
        <translation>Word library</translation>
    </message>
    <message>
        <source>只包括域名的名称，并且不含后缀。</source>
        <translation>Only the names, without extensions.</translation>
    </message>
    <message>
        <source>CSV 表格格式</source>
        <translation>CSV table</translation>
    </message>
    <message>
        <source>与命令行程序相同的各列，可用电子表格打开。</source>
        <translation>The command line program&apos;s columns; opens in a spreadsheet.</translation>
    </message>
    <message>
        <source>JSON 格式</source>
        <translation>JSON</translation>
    </message>
    <message>
        <source>与命令行程序相同的各项，供其他程序读取。</source>
        <translation>The command line program&apos;s fields, for other programs to read.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TForm_Main</name>
    <message>
        <source>隐藏窗口</source>
        <translation>Hide window</translation>
    </message>
    <message>
        <source>恢复窗口</source>
        <translation>Restore window</translation>
    </message>
    <message>
        <source>Namorra - Tavrin |当前版本 </source>
        <translation>Namorra - Tavrin | version </translation>
    </message>
    <message>
        <source>搜索域名</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>About us</translation>
    </message>
    <message>
        <source>      保存的代理服务器密码已无法读取，请在系统设置中重新输入。      </source>
        <translation>      The saved proxy password can no longer be read. Please enter it again in the settings.      </translation>
    </message>
    <message>
        <source>      发现新版本 %1。请用系统的软件包管理器升级本程序。      </source>
        <translation>      Version %1 is available. Update this program with your system&apos;s package manager.      </translation>
    </message>
    <message>
        <source>      发现新版本 %1，要现在下载并升级吗？      </source>
        <translation>      Version %1 is available. Download and install it now?      </translation>
    </message>
    <message>
        <source>正在下载新版本...</source>
        <translation>Downloading the new version...</translation>
    </message>
    <message>
        <source>       当前版本已经是最新版本，多谢使用。       </source>
        <translation>       You have the latest version. Thank you for using it.       </translation>
    </message>
    <message>
        <source>       无法检查新版本：%1       </source>
        <translation>       Could not check for updates: %1       </translation>
    </message>
    <message>
        <source>       新版本已经安装，重新启动程序后生效。       </source>
        <translation>       The new version is installed and takes effect after a restart.       </translation>
    </message>
    <message>
        <source>       升级没有完成，程序文件都保持原样：%1       </source>
        <translation>       The update did not finish; the program files are unchanged: %1       </translation>
    </message>
    <message>
        <source>        上次搜索未完成，是否继续？        </source>
        <translation>        The last search did not finish. Continue it?        </translation>
    </message>
    <message>
        <source>        无法继续上次的搜索：%1。文件保留在 %2。        </source>
        <translation>        Could not continue the last search: %1. The file is kept at %2.        </translation>
    </message>
    <message>
        <source>字典 - 共有%1个词汇</source>
        <translation type="vanished">Dictionary - %1 words</translation>
    </message>
    <message>
        <source>      在词库中共有 %1 个词汇。</source>
        <translation type="vanished">      The dictionary holds %1 words.</translation>
    </message>
    <message>
        <source>

        跳过 %1 个无效名称（不能用作域名，没有查询）。        </source>
        <translation>

        Skipped %1 invalid names (not usable as domain names; not checked).        </translation>
    </message>
    <message>
        <source>

        未注册 %1 个，已注册 %2 个，未能确定 %3 个。        </source>
        <translation>

        %1 free, %2 registered, %3 undecided.        </translation>
    </message>
    <message>
        <source>       无法读取词库文件：%1（%2）       </source>
        <translation>       Could not read the dictionary file: %1 (%2)       </translation>
    </message>
    <message>
        <source>      whois.ini 设置不完整，以下项目不会被使用：      

      </source>
        <translation>      whois.ini is incomplete; these entries will not be used:      

      </translation>
    </message>
    <message>
        <source>        所有域名搜索进程已经全部被停止。        </source>
        <translation>        The search has been stopped.        </translation>
    </message>
    <message>
        <source>        已经完成当前所有组合的域名搜索。        </source>
        <translation>        Every name of these rules has been searched.        </translation>
    </message>
    <message>
        <source>        搜索已经结束，但有 %1 个域名未能确定，可以稍后再次查询。        </source>
        <translation type="vanished">        The search is over, but %1 names are undecided; check them again later.        </translation>
    </message>
    <message>
        <source>只用 %1 个线程：打开文件数上限（ulimit -n）为 %2</source>
        <translation>only %1 workers: the open-file limit (ulimit -n) is %2</translation>
    </message>
    <message>
        <source>        无法写入文件：%1（%2）。搜索已停止，可在问题解决后继续。        </source>
        <translation>        Could not write the file: %1 (%2). The search has stopped and can go on once that is solved.        </translation>
    </message>
    <message numerus="yes">
        <source>        搜索已经结束，但有 %n 个域名未能确定，可以稍后再次查询。        </source>
        <translation>
            <numerusform>        The search is over, but %n name is undecided; check it again later.        </numerusform>
            <numerusform>        The search is over, but %n names are undecided; check them again later.        </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>
        %1，后缀 %2，已查 %n 个域名。        </source>
        <translation>
            <numerusform>
        %1, extensions %2, %n name checked.        </numerusform>
            <numerusform>
        %1, extensions %2, %n names checked.        </numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm_Register</name>
    <message>
        <source>域名注册向导</source>
        <translation>Registration wizard</translation>
    </message>
    <message>
        <source>ICANN认证的中国顶级域名注册商</source>
        <translation>ICANN-accredited Chinese registrars</translation>
    </message>
    <message>
        <source>请谨慎选择合适的注册商，以避免损失。</source>
        <translation>Choose your registrar with care to avoid losses.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>   注册域名：</source>
        <translation>   Register:</translation>
    </message>
    <message>
        <source>      要到 </source>
        <translation>      Register the chosen name with the registrar  </translation>
    </message>
    <message>
        <source> 域名注册商注册您所选择的域名吗？      </source>
        <translation> ?      </translation>
    </message>
    <message>
        <source>      网站已经在浏览器中打开，并且域名被复制到剪贴板。      </source>
        <translation>      The website is open in the browser and the name is on the clipboard.      </translation>
    </message>
</context>
<context>
    <name>TForm_WaitforStop</name>
    <message>
        <source>正在停止搜索进程</source>
        <translation>Stopping the search</translation>
    </message>
    <message>
        <source>等待搜索线程结束</source>
        <translation>Waiting for the search threads to end</translation>
    </message>
</context>
<context>
    <name>TForm_WordBox</name>
    <message>
        <source>域名单词列表</source>
        <translation>Word list</translation>
    </message>
    <message>
        <source>输入要查找的域名名称到以下列表中，每行一个，不含域名后缀：</source>
        <translation>Enter the names to check below, one a line, without extensions:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>         已经更新域名单词列表。         </source>
        <translation>         The word list has been updated.         </translation>
    </message>
</context>
<context>
    <name>TForm_Zones</name>
    <message>
        <source>区域文件</source>
        <translation>Zone files</translation>
    </message>
    <message>
        <source>区域文件列出一个后缀下所有已注册的域名（可从 ICANN 的 CZDS 或公开区域文件的注册局下载）。搜索时，在区域文件中找到的域名直接判为已注册，不再向注册局查询；其余的域名照常查询。超过 %1 天的区域文件不会被使用。</source>
        <translation type="vanished">A zone file lists every registered name of an extension (download it from ICANN&apos;s CZDS, or from a registry that publishes its zone). A search takes names found in it as registered without asking the registry; the other names are asked as usual. Zone files older than %1 days are not used.</translation>
    </message>
    <message>
        <source>后缀</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>域名数</source>
        <translation>Names</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>区域文件日期</source>
        <translation>Zone date</translation>
    </message>
    <message>
        <source>已过去</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>后缀：</source>
        <translation>Extension:</translation>
    </message>
    <message>
        <source>导入区域文件...</source>
        <translation>Import a zone file...</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>已过期，不使用</source>
        <translation>too old, not used</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>in use</translation>
    </message>
    <message>
        <source>正在导入区域文件...</source>
        <translation>Importing the zone file...</translation>
    </message>
    <message>
        <source>      已导入 .%1 的 %2 个域名。      </source>
        <translation>      Imported %2 names of .%1.      </translation>
    </message>
    <message>
        <source>      无法导入区域文件：%1      </source>
        <translation>      Could not import the zone file: %1      </translation>
    </message>
    <message>
        <source>      请先填写区域文件的后缀，例如 com。      </source>
        <translation>      Please enter the zone file&apos;s extension first, e.g. com.      </translation>
    </message>
    <message>
        <source>区域文件 (*.txt.gz *.zone.gz *.gz *.zone *.txt);;所有文件 (*)</source>
        <translation>Zone files (*.txt.gz *.zone.gz *.gz *.zone *.txt);;All files (*)</translation>
    </message>
    <message numerus="yes">
        <source>区域文件列出一个后缀下所有已注册的域名（可从 ICANN 的 CZDS 或公开区域文件的注册局下载）。搜索时，在区域文件中找到的域名直接判为已注册，不再向注册局查询；其余的域名照常查询。超过 %n 天的区域文件不会被使用。</source>
        <translation>
            <numerusform>A zone file lists every registered name of an extension (download it from ICANN&apos;s CZDS, or from a registry that publishes its zone). A search takes names found in it as registered without asking the registry; the other names are asked as usual. Zone files older than %n day are not used.</numerusform>
            <numerusform>A zone file lists every registered name of an extension (download it from ICANN&apos;s CZDS, or from a registry that publishes its zone). A search takes names found in it as registered without asking the registry; the other names are asked as usual. Zone files older than %n days are not used.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TLinkBar</name>
    <message>
        <source>联系我们 |</source>
        <translation>Contact us |</translation>
    </message>
    <message>
        <source>发邮件告诉我们</source>
        <translation>Send us an e-mail</translation>
    </message>
    <message>
        <source>检查新版本</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>立即检查程序的最新版本</source>
        <translation>Check for a newer version now</translation>
    </message>
    <message>
        <source>- 欢迎浏览我们的网站，网址是 </source>
        <translation>- Visit our website at </translation>
    </message>
    <message>
        <source>到我们的网站上去看看吧。</source>
        <translation>Have a look at our website.</translation>
    </message>
</context>
<context>
    <name>TPinyinPanel</name>
    <message>
        <source>中文名称：</source>
        <translation>Chinese name:</translation>
    </message>
    <message>
        <source>汉语拼音：</source>
        <translation>Pinyin:</translation>
    </message>
    <message>
        <source>转换</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>批量</source>
        <translation>Bulk</translation>
    </message>
    <message>
        <source>域名全称：</source>
        <translation>Full domain name:</translation>
    </message>
    <message>
        <source>查询注册信息</source>
        <translation>Look up registration</translation>
    </message>
    <message>
        <source>     请先输入您要进行查询的域名全称，例如abc.com等。     </source>
        <translation>     Please enter the full domain name to look up first, e.g. abc.com.     </translation>
    </message>
    <message>
        <source>     请先输入您要进行转换的中文名称。     </source>
        <translation>     Please enter the Chinese name to convert first.     </translation>
    </message>
    <message>
        <source>     您好，已经完成中文名称到汉语拼音的转换。     <byte value="xd"/><byte value="xd"/>     由于多音字的原因，本转换建议只作为参考使用。     </source>
        <translation>     The Chinese names have been converted to pinyin.     <byte value="xd"/><byte value="xd"/>     As some characters have several readings, take the result as a suggestion only.     </translation>
    </message>
</context>
<context>
    <name>TRegistryView</name>
    <message>
        <source>正常</source>
        <translation>healthy</translation>
    </message>
    <message>
        <source>限速</source>
        <translation>throttled</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>failing</translation>
    </message>
    <message>
        <source>无法连接</source>
        <translation>down</translation>
    </message>
    <message>
        <source>注册局状态</source>
        <translation>Registry health</translation>
    </message>
    <message>
        <source>注册局</source>
        <translation>Registry</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>已应答</source>
        <translation>Answers</translation>
    </message>
    <message>
        <source>未决</source>
        <translation>Undecided</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Pace</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Problem</translation>
    </message>
</context>
<context>
    <name>TResultTabs</name>
    <message>
        <source>域名搜索结果列表</source>
        <translation>Search results</translation>
    </message>
    <message>
        <source>（已经准备好，随时可以开始进行域名搜索了～）</source>
        <translation>(Ready. Start a domain name search at any time~)</translation>
    </message>
    <message>
        <source>还没有被注册的域名列表</source>
        <translation>Free domain names</translation>
    </message>
    <message>
        <source>已经被注册的域名列表</source>
        <translation>Registered domain names</translation>
    </message>
    <message>
        <source>未能确定</source>
        <translation>Undecided</translation>
    </message>
    <message>
        <source> 如果需要，请尽快注册本列表中的域名。</source>
        <translation> Register the names in this list soon if you want them.</translation>
    </message>
    <message>
        <source>保存当前列表</source>
        <translation>Save this list</translation>
    </message>
    <message>
        <source> 如果需要，请在域名失效后再次查询或直接联系域名所有者进行洽购。</source>
        <translation> Check again after a name expires, or contact its owner to buy it.</translation>
    </message>
    <message>
        <source>不显示在本列表中</source>
        <translation>Do not show them here</translation>
    </message>
    <message>
        <source>禁止后可有效减少内存占用及加快搜索速度。</source>
        <translation>Not listing them saves memory and speeds up the search.</translation>
    </message>
    <message>
        <source> 这些域名的注册情况未能确定（服务器没有给出结果），可以稍后再次查询。</source>
        <translation> These names could not be decided (the server gave no verdict); check them again later.</translation>
    </message>
    <message>
        <source>注册当前选定的域名</source>
        <translation>Register the selected name</translation>
    </message>
    <message>
        <source>通过 Google 了解域名名称的含义</source>
        <translation>Look the name up on Google</translation>
    </message>
    <message>
        <source>通过 Baidu 了解域名名称的含义</source>
        <translation>Look the name up on Baidu</translation>
    </message>
    <message>
        <source>了解在 Alexa 上面的排名状况</source>
        <translation>See its Alexa ranking</translation>
    </message>
    <message>
        <source>复制当前域名到剪贴板</source>
        <translation>Copy the name to the clipboard</translation>
    </message>
    <message>
        <source>打开当前选择的网站</source>
        <translation>Open the selected website</translation>
    </message>
    <message>
        <source>了解本域名的详细注册情况</source>
        <translation>Show the registration details</translation>
    </message>
    <message>
        <source>重新查询当前选定的域名</source>
        <translation>Check the selected name again</translation>
    </message>
    <message>
        <source>重新查询列表中全部的域名</source>
        <translation>Check every name in the list again</translation>
    </message>
    <message>
        <source>      要在浏览器中打开 网站(</source>
        <translation>      Open the website (</translation>
    </message>
    <message>
        <source>) 进行浏览吗？      </source>
        <translation>) in the browser?      </translation>
    </message>
    <message>
        <source>      域名已经被复制到剪贴板。      </source>
        <translation>      The name has been copied to the clipboard.      </translation>
    </message>
    <message>
        <source>        当前列表没有域名信息，保存操作取消。        </source>
        <translation>        The list is empty; nothing was saved.        </translation>
    </message>
    <message>
        <source>保存域名列表</source>
        <translation>Save domain list</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>JSON 文件 (*.json)</source>
        <translation>JSON files (*.json)</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>正在保存域名列表...</source>
        <translation>Saving the domain list...</translation>
    </message>
    <message>
        <source>        无法写入文件：%1（%2）        </source>
        <translation>        Could not write the file: %1 (%2)        </translation>
    </message>
    <message>
        <source>        已经成功导出域名字典。        </source>
        <translation>        The word library has been exported.        </translation>
    </message>
    <message>
        <source>        已经成功导出域名列表。        </source>
        <translation>        The domain list has been exported.        </translation>
    </message>
    <message>
        <source>注册局状态</source>
        <translation>Registries</translation>
    </message>
    <message>
        <source>查看每个注册局的状态、应答数和速度</source>
        <translation>Each registry&apos;s state, answers and pace</translation>
    </message>
    <message>
        <source>      %1 个域名已经被复制到剪贴板。      </source>
        <translation>      %1 names have been copied to the clipboard.      </translation>
    </message>
    <message>
        <source>      要在浏览器中打开 %1 个网页吗？      </source>
        <translation>      Open %1 pages in the browser?      </translation>
    </message>
    <message>
        <source>      要为 %1 个域名逐一打开注册窗口吗？      </source>
        <translation>      Open the registration window for each of the %1 names, one after the other?      </translation>
    </message>
</context>
<context>
    <name>TRulePanel</name>
    <message>
        <source>域名组合规则设置</source>
        <translation>Name rules</translation>
    </message>
    <message>
        <source>域名：</source>
        <translation>Domain:</translation>
    </message>
    <message>
        <source>名称前缀</source>
        <translation>Prefix</translation>
    </message>
    <message>
        <source>主体域名的前固定文字</source>
        <translation>Fixed text before the name</translation>
    </message>
    <message>
        <source>搜索方式</source>
        <translation>Search method</translation>
    </message>
    <message>
        <source>域名生成方式</source>
        <translation>How names are made</translation>
    </message>
    <message>
        <source>随机方式生成</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>顺序方式生成</source>
        <translation>Sequential</translation>
    </message>
    <message>
        <source>字典方式生成</source>
        <translation>Dictionary</translation>
    </message>
    <message>
        <source>单词列表方式</source>
        <translation>Word list</translation>
    </message>
    <message>
        <source>单个域名查询</source>
        <translation>Single name</translation>
    </message>
    <message>
        <source>包含字符类型</source>
        <translation>Characters</translation>
    </message>
    <message>
        <source>纯英文字符</source>
        <translation>Letters only</translation>
    </message>
    <message>
        <source>纯数字字符</source>
        <translation>Digits only</translation>
    </message>
    <message>
        <source>英文数字混合</source>
        <translation>Letters and digits</translation>
    </message>
    <message>
        <source>自定义字符</source>
        <translation>Own characters</translation>
    </message>
    <message>
        <source>（</source>
        <translation>(</translation>
    </message>
    <message>
        <source>位数</source>
        <translation>characters,</translation>
    </message>
    <message>
        <source>重复次数</source>
        <translation>repeats</translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
    <message>
        <source>字符列表</source>
        <translation>Character list</translation>
    </message>
    <message>
        <source>搜索单词字典文件</source>
        <translation>Dictionary file to search</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>（重复次数</source>
        <translation>(repeats</translation>
    </message>
    <message>
        <source>编辑查询单词列表</source>
        <translation>Edit the word list</translation>
    </message>
    <message>
        <source>域名名称</source>
        <translation>Domain name</translation>
    </message>
    <message>
        <source>域名的主体名称</source>
        <translation>The main part of the name</translation>
    </message>
    <message>
        <source>名称后缀</source>
        <translation>Suffix</translation>
    </message>
    <message>
        <source>主体域名的后固定文字</source>
        <translation>Fixed text after the name</translation>
    </message>
    <message>
        <source>域名类型</source>
        <translation>Extensions</translation>
    </message>
    <message>
        <source>域名的类型</source>
        <translation>The extension of the name</translation>
    </message>
    <message>
        <source>选择要查询的多域名的后缀</source>
        <translation>Choose the extensions to check</translation>
    </message>
    <message>
        <source>开始搜索</source>
        <translation>Start search</translation>
    </message>
    <message>
        <source>搜索速度与网络速度及网站反应速度相关，<byte value="xd"/>
另外在不同的时段也有较大的区别。</source>
        <translation>The speed depends on your network and on the servers,<byte value="xd"/>
and it varies a lot with the time of day.</translation>
    </message>
    <message>
        <source>停止搜索</source>
        <translation>Stop search</translation>
    </message>
    <message>
        <source>字典文件</source>
        <translation>Dictionary files</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>正在读取词库文件...</source>
        <translation>Reading the dictionary file...</translation>
    </message>
    <message>
        <source>      无法读取词库文件：%1（%2）      </source>
        <translation>      Could not read the dictionary file: %1 (%2)      </translation>
    </message>
    <message numerus="yes">
        <source>字典 - 共有%n个词汇</source>
        <translation>
            <numerusform>Dictionary - %n word</numerusform>
            <numerusform>Dictionary - %n words</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>      在词库中共有 %n 个词汇。</source>
        <translation>
            <numerusform>      The dictionary holds %n word.</numerusform>
            <numerusform>      The dictionary holds %n words.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ZoneImport</name>
    <message>
        <source>无法写入临时文件：%1（%2）</source>
        <translation>cannot write the temporary file: %1 (%2)</translation>
    </message>
    <message>
        <source>无法写入索引文件：%1（%2）</source>
        <translation>cannot write the index file: %1 (%2)</translation>
    </message>
    <message>
        <source>无法打开区域文件：%1（%2）</source>
        <translation>cannot open the zone file: %1 (%2)</translation>
    </message>
    <message>
        <source>无法打开区域文件：%1</source>
        <translation>cannot open the zone file: %1</translation>
    </message>
    <message>
        <source>区域文件已损坏或不完整：%1</source>
        <translation>the zone file is damaged or incomplete: %1</translation>
    </message>
    <message>
        <source>区域文件中有过长的行，不是区域文件</source>
        <translation>the file has an over-long line; it is not a zone file</translation>
    </message>
    <message>
        <source>文件不完整</source>
        <translation>the file is cut short</translation>
    </message>
    <message>
        <source>数据错误</source>
        <translation>data error</translation>
    </message>
    <message>
        <source>无法写入临时文件（%1）</source>
        <translation>cannot write a temporary file (%1)</translation>
    </message>
    <message>
        <source>无效的域名后缀：%1</source>
        <translation>invalid extension: %1</translation>
    </message>
    <message>
        <source>无法创建文件夹：%1</source>
        <translation>cannot create the folder: %1</translation>
    </message>
    <message>
        <source>无法创建临时文件夹：%1</source>
        <translation>cannot create a temporary folder in %1</translation>
    </message>
    <message>
        <source>文件中没有 .%1 的域名，不是这个后缀的区域文件</source>
        <translation>the file holds no name under .%1; it is not that extension&apos;s zone file</translation>
    </message>
    <message>
        <source>无法读取临时文件（%1）</source>
        <translation>cannot read a temporary file (%1)</translation>
    </message>
</context>
<context>
    <name>ZoneIndex</name>
    <message>
        <source>无法打开文件</source>
        <translation>cannot open the file</translation>
    </message>
    <message>
        <source>不是区域索引文件</source>
        <translation>not a zone index file</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>cannot read the file</translation>
    </message>
    <message>
        <source>索引来自其他版本的程序</source>
        <translation>the index comes from another version of the program</translation>
    </message>
    <message>
        <source>索引文件不完整</source>
        <translation>the index file is incomplete</translation>
    </message>
    <message>
        <source>索引文件已损坏</source>
        <translation>the index file is damaged</translation>
    </message>
</context>
<context>
    <name>ZoneSet</name>
    <message numerus="yes">
        <source>%n 天</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 小时</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
</context>
</TS>
