// Protocol data unit of the SNMP class library the components use: the
// variable bindings of a request, and after an exchange those of the answer
// with its error status and error index.
#pragma once

#include <vector>

#include "platform/snmp/vb.h"

class Pdu {
 public:
  Pdu() = default;
  Pdu(const Vb* vbs, int count);

  Pdu& operator+=(const Vb& vb);
  // Copies binding i into vb; false (vb untouched) when there is none.
  bool get_vb(Vb& vb, int index) const;
  // Replaces binding i; false when there is none.
  bool set_vb(const Vb& vb, int index);
  int get_vb_count() const { return static_cast<int>(vbs_.size()); }
  // Removes the last n bindings; false when there are fewer.
  bool trim(int count = 1);
  bool delete_vb(int index);
  // Removes every binding and resets the error status and index.
  void clear();
  bool valid() const { return true; }

  int get_error_status() const { return error_status_; }
  int get_error_index() const { return error_index_; }
  unsigned long get_request_id() const { return request_id_; }
  void set_error_status(int status) { error_status_ = status; }
  void set_error_index(int index) { error_index_ = index; }
  void set_request_id(unsigned long id) { request_id_ = id; }

  const std::vector<Vb>& vbs() const { return vbs_; }

 private:
  std::vector<Vb> vbs_;
  int error_status_ = 0;
  int error_index_ = 0;
  unsigned long request_id_ = 0;
};
