var Shown: Integer;

procedure PageActivate(Sender: TObject);
begin
  Shown := Shown + 1;
  Edit1.Top := Shown * 30;
  DialogPage1.ModalResult := mrOk;
end;

procedure PageCloseQuery(Sender: TObject; var CanClose: Boolean);
begin
  CanClose := Shown > 0;
end;

begin
  DialogPage1.OnActivate := 'PageActivate';
  DialogPage1.OnCloseQuery := 'PageCloseQuery';
  Button1.Enabled := True;
  Edit1.Left := 2147483647;
  DialogPage1.Width := 400;
  if DialogPage1.ShowModal = mrOk then
    Report.Variables['Shown'] := Shown;
end.
