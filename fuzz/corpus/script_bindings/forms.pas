var F: TForm; R: TktRectF; n: Integer; v: String; O: TOpenDialog; L: TStrings;

procedure OkClick(Sender: TObject);
begin
  Form1.ModalResult := mrOk;
  Form1.Edit1.Text := 'clicked ' + TButton(Sender).Caption;
end;

procedure Changed(Sender: TObject);
begin
  Form1.Label1.Caption := Form1.Edit1.Text;
end;

begin
  Form1.Caption := 'Host form';
  Form1.SetBounds(10, 10, 300, 200);
  Form1.Button1.Caption := 'OK';
  Form1.Button1.SetBounds(5, 5, 80, 25);
  Form1.Button1.OnClick := 'OkClick';
  Form1.Edit1.OnChange := 'Changed';
  Form1.Edit1.Text := 'abc';
  Form1.Edit1.SelStart := 1;
  Form1.Edit1.SelLength := 1;
  Form1.Memo1.PlainText := 'line one';
  Form1.Memo1.SelectAll;
  Form1.ListBox1.ItemIndex := 1;
  v := Form1.ListBox1.Selected.Text;
  L := Form1.ComboBox1.Items;
  L.Add('z');
  Form1.ComboBox1.Items := L;
  Form1.CheckBox1.Checked := True;
  Form1.TrackBar1.Value := 5;
  R := Form1.ClientRect;
  R.Right := R.Right * 2;
  Form1.Button1.BoundsRect := R;
  n := Form1.ShowModal;
  F := TForm.CreateNew(nil);
  F.Caption := 'Script form';
  F.SetBounds(20, 20, 200, 100);
  Form1.Label1.Parent := F;
  n := F.ShowModal;
  F.Show;
  Application.ProcessMessages;
  F.Hide;
  v := InputBox('Caption', 'Prompt', 'default');
  if InputQuery('Caption', 'Prompt', v) then
    n := MessageDlg(v, mtConfirmation, [mbYes, mbNo], 0);
  ShowMessage('done');
  O := TOpenDialog.Create(nil);
  O.Filter := 'Text|*.txt';
  if O.Execute then v := O.FileName;
  O.Free;
  Form1.Width := 2147483647;
  Form1.Button1.Left := -2147483647;
end.
