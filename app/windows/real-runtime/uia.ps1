<#
.SYNOPSIS
UI Automation for run.py: reads a window's accessibility tree (the web page's elements with it, as
the runtime exposes them), presses an element by its name, says which element has the keyboard
focus, reads the system's shell (taskbar, notification area, toasts), or takes a picture of the
screen. Windows PowerShell 5.1 and the UI Automation assemblies that ship with Windows; nothing else.
Prints JSON on stdout.

  uia.ps1 -Action tree -Hwnd <window>         every element under the window
  uia.ps1 -Action invoke -Hwnd <window> -Name <name> [-SkipPid <pid>]
                                              presses the first element of that name (not of that process:
                                              the page's elements belong to the engine's processes, the
                                              frame's own title-bar buttons that UI Automation makes up
                                              from its styles to the program's)
  uia.ps1 -Action focused                     the element with the keyboard focus
  uia.ps1 -Action shell                       the elements of the taskbar, its notification area and toasts
  uia.ps1 -Action screenshot -Path <file.png> the whole screen
#>
param(
  [Parameter(Mandatory = $true)]
  [ValidateSet('tree', 'invoke', 'focused', 'shell', 'screenshot')]
  [string]$Action,
  [long]$Hwnd = 0,
  [string]$Name = '',
  [string]$Path = '',
  [int]$SkipPid = 0
)

$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName UIAutomationClient
Add-Type -AssemblyName UIAutomationTypes

$Automation = [System.Windows.Automation.AutomationElement]
$Descendants = [System.Windows.Automation.TreeScope]::Descendants
$Everything = [System.Windows.Automation.Condition]::TrueCondition
$Limit = 4000  # elements read from one window at most

function Describe($element) {
  $current = $element.Current
  $rect = $current.BoundingRectangle
  $bounds = @()
  if (-not $rect.IsEmpty) { $bounds = @([int]$rect.X, [int]$rect.Y, [int]$rect.Width, [int]$rect.Height) }
  return [ordered]@{
    name  = [string]$current.Name
    type  = ($current.ControlType.ProgrammaticName -replace '^ControlType\.', '')
    id    = [string]$current.AutomationId
    class = [string]$current.ClassName
    pid   = [int]$current.ProcessId
    framework = [string]$current.FrameworkId
    rect  = $bounds
  }
}

function Under($root) {
  $found = New-Object System.Collections.Generic.List[object]
  $found.Add((Describe $root))
  foreach ($element in $root.FindAll($Descendants, $Everything)) {
    if ($found.Count -ge $Limit) { break }
    try { $found.Add((Describe $element)) } catch [System.Windows.Automation.ElementNotAvailableException] { }
  }
  return , $found  # as the list itself, not its items one by one
}

function Window($handle) {
  if ($handle -eq 0) { throw 'no window given (-Hwnd)' }
  return $Automation::FromHandle([IntPtr]$handle)
}

function Emit($value) {
  # ASCII only (every other character as a JSON escape), whatever the console's code page: the
  # download question's quotation marks arrive as they are.
  $json = ConvertTo-Json -InputObject $value -Depth 6 -Compress
  Write-Output ([regex]::Replace($json, '[^\x00-\x7F]', { param($m) '\u{0:x4}' -f [int][char]$m.Value }))
}

switch ($Action) {
  'tree' {
    Emit @((Under (Window $Hwnd)).ToArray())
  }
  'invoke' {
    $condition = New-Object System.Windows.Automation.PropertyCondition($Automation::NameProperty, $Name)
    $result = [ordered]@{ invoked = $false; found = 0; element = $null; note = '' }
    $candidates = (Window $Hwnd).FindAll($Descendants, $condition)
    $result.found = $candidates.Count
    foreach ($element in $candidates) {
      if ($SkipPid -ne 0 -and $element.Current.ProcessId -eq $SkipPid) { continue }
      $pattern = $null
      if (-not $element.TryGetCurrentPattern([System.Windows.Automation.InvokePattern]::Pattern, [ref]$pattern)) { continue }
      $result.element = (Describe $element)
      try {
        $pattern.Invoke()
        $result.invoked = $true
      } catch [System.Windows.Automation.ElementNotAvailableException] {
        # The press closed what held the element (a dialog's button, the window's Close).
        $result.invoked = $true
        $result.note = 'the element went away with its press'
      } catch {
        $result.note = $_.Exception.Message
      }
      break
    }
    if ($result.found -gt 0 -and $null -eq $result.element) { $result.note = 'no element of that name can be invoked' }
    Emit $result
  }
  'focused' {
    Emit (Describe ($Automation::FocusedElement))
  }
  'shell' {
    $classes = @('Shell_TrayWnd', 'Shell_SecondaryTrayWnd', 'NotifyIconOverflowWindow', 'Windows.UI.Core.CoreWindow',
                 'TopLevelWindowForOverflowXamlIsland', 'XamlExplorerHostIslandWindow')
    $found = New-Object System.Collections.Generic.List[object]
    foreach ($window in $Automation::RootElement.FindAll([System.Windows.Automation.TreeScope]::Children, $Everything)) {
      try {
        $current = $window.Current
        if (($classes -contains $current.ClassName) -or ($current.Name -like '*notification*')) {
          $found.AddRange((Under $window))
        }
      } catch [System.Windows.Automation.ElementNotAvailableException] { }
    }
    Emit @($found.ToArray())
  }
  'screenshot' {
    Add-Type -AssemblyName System.Windows.Forms
    Add-Type -AssemblyName System.Drawing
    $bounds = [System.Windows.Forms.SystemInformation]::VirtualScreen
    $bitmap = New-Object System.Drawing.Bitmap $bounds.Width, $bounds.Height
    $graphics = [System.Drawing.Graphics]::FromImage($bitmap)
    $graphics.CopyFromScreen($bounds.Location, [System.Drawing.Point]::Empty, $bounds.Size)
    $bitmap.Save($Path, [System.Drawing.Imaging.ImageFormat]::Png)
    $graphics.Dispose()
    $bitmap.Dispose()
    Emit ([ordered]@{ saved = $Path })
  }
}
