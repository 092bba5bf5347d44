<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CApplicationMenuBar</name>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_InstallOption</name>
    <message>
        <source>Installation Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow you to change the default application language, install location, and other common installation settings.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_Plugins</name>
    <message>
        <source>Plugins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow you to configure settings regarding plugins.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_Prefer_AIP</name>
    <message>
        <source>AIP Default and Mandatory Labeling</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_Prefer_Advertisement</name>
    <message>
        <source>Advertisement</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_Prefer_IManage</name>
    <message>
        <source>Enable iManage10 SSO Login</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_Prefer_LoginDomain</name>
    <message>
        <source>Configure Login Domain</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_Prefer_MyApps</name>
    <message>
        <source>Hide My Apps</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_Prefer_Security</name>
    <message>
        <source>Security Setting</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_Prefer_StartPage</name>
    <message>
        <source>Start Page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_Preference</name>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow you to customize some basic settings.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_RibbonSet</name>
    <message>
        <source>Ribbon Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow you to hide features from the Ribbon.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_RibbonSet_RibCate</name>
    <message>
        <source>Ribbon Category</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CHandler_RibbonSet_TabElem</name>
    <message>
        <source>Quick Access Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPrompts</name>
    <message>
        <source>The file cannot be shown in the file manager: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSwitchCheckBox</name>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DlgAbout</name>
    <message>
        <source>Orvex Customization Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvex Customization Wizard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright © 2026 Orvex Software. All rights reserved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DlgCustomizationTool_v2</name>
    <message>
        <source>Orvex Customization Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Guide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About QMX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import a .mobileconfig configuration profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import a pkg installation package</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the configured settings as a&#xa0;.mobileconfig configuration profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the configured settings as installation package</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customization Wizard Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Customization Wizard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select the installation package for Orvex PDF Editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select the installation package for Orvex PDF Reader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program &quot;%1&quot; that this tool needs is missing or cannot be run: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No configuration profiles found, please try another option to continue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>configration profiles (*.mobileconfig)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Package files (*.pkg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The input installer package is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save config file for future modification</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>xml files (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output package has been created successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output package and configure file have been created successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to create package. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>profile (*.mobileconfig)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to create configure profile. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The current profile identifier doesn&apos;t match the one in your system configuration. This may cause errors. Which identifier would you like to use?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The configure profile has been created successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File signed successfully!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to sign the file, please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a readable installer package: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The package &quot;%1&quot; cannot be checked: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a settings file of %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a configuration profile of %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signing Package</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signing a package shows who made it and that it has not been changed since; many ways of deploying packages accept only signed ones. The package is replaced by its signed copy only when the signature verifies.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output package has been created, but it could not be signed: %1. It is kept unsigned.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output package has been created and signed successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output package and configure file have been created successfully; the package is signed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output package has been created, but it cannot be signed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output package and configure file have been created, but the package cannot be signed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The configure profile has been created, but it cannot be signed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>profile mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>package mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no profile imported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no package loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>signed by %1, expired</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>signed by %1, not trusted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unsigned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>signature does not verify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>signature not checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1  ·  %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The package &quot;%1&quot; is refused: %2. A package whose signature does not verify may have been changed since it was signed; it is not customized.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The package &quot;%1&quot; is not signed: nothing shows who made it or that it has not been changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The package &quot;%1&quot; is signed by &quot;%2&quot;, but a certificate of its signature has expired.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The package &quot;%1&quot; is signed by &quot;%2&quot;, but its certificate chain does not end at a root this computer trusts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build the customized package from it anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build Anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>signed by %1, trusted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Configuration Profile…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retrieve from Your Mac</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Installation Package…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Settings File…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a package of %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; installs %2, not %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These imported login domains are not valid and were left out; they will not be saved: %1. A login domain is &quot;@&quot; followed by a domain name, such as @example.com.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The signature of &quot;%1&quot; does not verify: the profile may have been changed since it was signed. It is not imported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The installed configuration profiles could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was saved: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileManager</name>
    <message>
        <source>Show in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>dlg_select_app_type</name>
    <message>
        <source>Orvex Customization Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select an option to begin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvex PDF Editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvex PDF Reader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Profile for Orvex PDF Editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Profile for Orvex PDF Reader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>dlg_sign</name>
    <message>
        <source>Signing Identity:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t Sign</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 identity is not offered: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 identities are not offered: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a secure time stamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A time stamp keeps the signature valid after the certificate has expired.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time-stamp authority (URL):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>for example http://timestamp.example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The RFC 3161 time-stamp authority your certificate authority names.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>dlg_sign_profile</name>
    <message>
        <source>Signing Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signing a profile prevents modifications and verifies the original author. Once signed, a profile can no longer be modified.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_import_xml</name>
    <message>
        <source>Installation package imported successfully. Select one of the following options to proceed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;span style=&quot; font-size:14px; font-weight:600; color:#131313;&quot;&gt;Initialize New Setup&lt;/span&gt;&lt;br/&gt;&lt;span style=&quot; font-size:14px; color:#515151;&quot;&gt;Start from the scratch using left panel.&lt;/span&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;span style=&quot; font-size:14px; font-weight:600; color:#131313;&quot;&gt;Modify Existing Configuration&lt;/span&gt;&lt;br/&gt;&lt;span style=&quot; font-size:14px; color:#515151;&quot;&gt;To modify the settings, import or drag and drop an XML configuration file.&lt;/span&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>xml files (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_installoption</name>
    <message>
        <source>Installation Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre-Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set as the default PDF viewer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_plugins</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plugins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark the plugin to disable:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A green switch means the plugin is disabled; a grey switch leaves it loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disables the plugin when on</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_prefer_AIP</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AIP default and mandatory labeling:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_prefer_advertisement</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Advertisement</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_prefer_imanage</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable iManage 10 SSO Login</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_prefer_login_domain</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure allowed login domain whitelist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure disallowed login domain blacklist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input domain:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sample: @example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Domain List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entered domain name does not match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Domain list</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_prefer_myapps</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide My Apps</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_prefer_security</name>
    <message>
        <source>Disable all actions in PDFs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;This setting determines whether to disable all the actions in PDF files.&lt;/p&gt;&lt;p&gt;When the item is selected, the application will block all the actions in PDF files, including GoToE, GoToR, Launch, Thread, Import Data, Export Form Data, Submit Form, and Reset Form.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF File Attachments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All file attachments may be opened or saved to disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the default list of file types (Extension)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example: version:1|.ade:3|.adp:3|.app:3|.arc:3|</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;In the &quot;Edit the default list of file types (Extension)&quot; list, you can set a whitelist and blacklist of file types other than PDF and FDF to control which file types are allowed to be opened from a document.&lt;br/&gt;Please note that in case of duplicate entries, the product will only consider the value of the first entry.&lt;br/&gt;Every item in the list should include an extension and a numerical value indicating the permission level:&lt;br/&gt;0: Users are alerted to potential file safety risks and given two choices: open the file, permanently allow access.&lt;br/&gt;1: Users are alerted to potential file safety risks and given three choices: open the file, permanently allow access, or permanently restrict access.&lt;br/&gt;2: Always open this file type.&lt;br/&gt;3: The file type is restricted from being opened as an attachment, launching it is also not allowed, and a window message is displayed.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_prefer_startpage</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Start Page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_preference</name>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preference pages</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_ribbonset</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_ribbonset_ribcate</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A ticked item is hidden in the deployed application; a partly filled box has hidden items below it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ribbon items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ticked items are hidden in the deployed application</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_ribbonset_tabelem</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A ticked command stands on the Quick Access Toolbar of the deployed application.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick Access Toolbar commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ticked commands are on the toolbar</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_userguide</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_welcome</name>
    <message>
        <source>To open a file, click the Browse button or drag and drop it into this window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Package files (*.pkg)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tab_welcome_profile</name>
    <message>
        <source>Configuration profiles are files that standardize settings for the macOS system. On your Mac, you can use the Device Management settings to install, view, or remove configuration profiles.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;span style=&quot; font-size:14px; font-weight:600; color:#131313;&quot;&gt;Initialize New Setup&lt;/span&gt;&lt;br/&gt;&lt;span style=&quot; font-size:14px; color:#515151;&quot;&gt;Start from the scratch using left panel.&lt;/span&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;span style=&quot; font-size:14px; font-weight:600; color:#131313;&quot;&gt;Retrieve from Your Mac&lt;/span&gt;&lt;br/&gt;&lt;span style=&quot; font-size:14px; color:#515151;&quot;&gt;If configuration profiles are already installed on your Mac device,click the &quot;Retrieve&quot; button to automatically import them.&lt;/span&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retrieve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;span style=&quot; font-size:14px; font-weight:600; color:#131313;&quot;&gt;Modify Existing Configuration&lt;/span&gt;&lt;br/&gt;&lt;span style=&quot; font-size:14px; color:#515151;&quot;&gt;Import or drag and drop a .mobileconfig file to modify the settings.&lt;/span&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>profile files (*.mobileconfig)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
